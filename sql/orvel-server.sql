-- The shared register of ORVEL on a PostgreSQL server.
--
-- Applied by `orvel --init-server CONNINFO` (or psql -f) as the owner of the database. Applying
-- it to an empty database makes the register; to a database at an older version, upgrades it in
-- place, step by step, keeping its entries and its log; to a database at this version, changes nothing but
-- the database's settings and grants, which it sets again. A database at a later version is
-- refused, so an older program never takes a newer schema back.
--
-- The register is serial: every change takes the register (orvel_register) for its transaction,
-- counts on its sequence number and logs itself in orvel_change, so that a client that has
-- seen the changes up to N can bring its copy up to date by replaying those after N.
--
-- The register's order is kept apart from its entries, in orvel_order: the entries' ids in
-- chunks, so that a Sort writes the order once and never a row of the entries.
--
-- Clerks and readers hold no right to write any table. Every change is a call of one of the
-- functions below, which run as the schema's owner: each checks the versions it expects and
-- the values, makes the change, logs it with the session's login and the server's clock,
-- chains the log row's hash to the one before, and notifies the listeners, all in the one
-- statement the client sends.
BEGIN;
-- What exists already is skipped without a word.
SET LOCAL client_min_messages = warning;
-- The schema version this file makes: the one place it is written (the program is built with
-- the number read from this line).
SET LOCAL orvel.schema_version = 3;

-- Two initialisations at once wait for each other.
DO $$
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('orvel-server-schema'));
END
$$;

CREATE TABLE IF NOT EXISTS orvel_schema (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    version integer NOT NULL
);
-- A database that held nothing starts at version 1 and is upgraded below like any other.
INSERT INTO orvel_schema (version) VALUES (1) ON CONFLICT (only_row) DO NOTHING;

DO $$
BEGIN
    IF (SELECT version FROM orvel_schema) > current_setting('orvel.schema_version')::integer THEN
        RAISE EXCEPTION 'the database holds ORVEL schema version %, newer than this program''s %',
            (SELECT version FROM orvel_schema), current_setting('orvel.schema_version');
    END IF;
END
$$;

-- The tables as version 1 made them.
CREATE TABLE IF NOT EXISTS orvel_register (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    last_seq bigint NOT NULL DEFAULT 0
);
INSERT INTO orvel_register DEFAULT VALUES ON CONFLICT (only_row) DO NOTHING;

CREATE TABLE IF NOT EXISTS orvel_entry (
    id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    version bigint NOT NULL DEFAULT 1,
    position bigint NOT NULL,
    model bytea NOT NULL,
    color bytea NOT NULL,
    number bytea NOT NULL,
    region bytea NOT NULL,
    tex bytea NOT NULL,
    surname bytea NOT NULL,
    name bytea NOT NULL,
    adress bytea NOT NULL
);
DO $$
BEGIN
    IF (SELECT version FROM orvel_schema) = 1 THEN
        CREATE INDEX IF NOT EXISTS orvel_entry_position ON orvel_entry (position);
    END IF;
END
$$;

-- Every change made, in the form a client replays: kind 1 add, 3 delete, 4 sort, 5 insert,
-- 6 put (an edit's stored values), 7 reorder (ids: the entries' ids in their new order, eight
-- bytes each, big-endian), 100 upload (the register was filled anew: load it whole).
CREATE TABLE IF NOT EXISTS orvel_change (
    seq bigint PRIMARY KEY,
    change_id uuid NOT NULL UNIQUE,
    made_by name NOT NULL DEFAULT current_user,
    made_at timestamptz NOT NULL DEFAULT now(),
    kind smallint NOT NULL,
    entry_id bigint,
    version bigint,
    before_id bigint,
    sort_key integer,
    ids bytea,
    model bytea,
    color bytea,
    number bytea,
    region bytea,
    tex bytea,
    surname bytea,
    name bytea,
    adress bytea
);

-- A number no server hands out twice, not even a standby promoted after its primary had
-- handed out numbers it never received: 63 random bits, odd, so never 0.
CREATE OR REPLACE FUNCTION orvel_new_number() RETURNS bigint
    LANGUAGE sql VOLATILE PARALLEL SAFE AS $$
    SELECT (('x' || substr(md5(gen_random_uuid()::text), 1, 16))::bit(64)::bigint
            & 9223372036854775807) | 1
$$;

-- Version 2: entries' ids and versions are random numbers, the log holds the values a change
-- replaced and a hash chain, the register row holds the chain's ends.
DO $$
BEGIN
    IF (SELECT version FROM orvel_schema) = 1 THEN
        ALTER TABLE orvel_entry ALTER COLUMN id DROP IDENTITY IF EXISTS;
        ALTER TABLE orvel_entry ALTER COLUMN id SET DEFAULT orvel_new_number();
        ALTER TABLE orvel_entry ALTER COLUMN version SET DEFAULT orvel_new_number();
        ALTER TABLE orvel_register
            ADD COLUMN start_seq bigint NOT NULL DEFAULT 0,
            ADD COLUMN start_hash bytea NOT NULL DEFAULT '\x'::bytea,
            ADD COLUMN head_hash bytea NOT NULL DEFAULT '\x'::bytea;
        ALTER TABLE orvel_change
            ALTER COLUMN made_by SET DEFAULT session_user,
            ALTER COLUMN made_at SET DEFAULT clock_timestamp(),
            ADD COLUMN old_version bigint,
            ADD COLUMN old_model bytea,
            ADD COLUMN old_color bytea,
            ADD COLUMN old_number bytea,
            ADD COLUMN old_region bytea,
            ADD COLUMN old_tex bytea,
            ADD COLUMN old_surname bytea,
            ADD COLUMN old_name bytea,
            ADD COLUMN old_adress bytea,
            ADD COLUMN hash bytea;
        CREATE INDEX orvel_change_entry ON orvel_change (entry_id) WHERE entry_id IS NOT NULL;
        CREATE INDEX orvel_change_made_at ON orvel_change (made_at);
        -- The chain starts before the first row kept: the log of version 1 is whole.
        UPDATE orvel_register SET start_seq = coalesce((SELECT min(seq) - 1 FROM orvel_change),
                                                       last_seq);
    END IF;
END
$$;

-- What the office keeps of the log: every change younger than keep_days, and the last
-- keep_changes changes whatever their age. orvel_prune_log() removes the rest.
CREATE TABLE IF NOT EXISTS orvel_log_policy (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    keep_days integer NOT NULL DEFAULT 400 CHECK (keep_days >= 0),
    keep_changes bigint NOT NULL DEFAULT 100000 CHECK (keep_changes >= 1)
);
INSERT INTO orvel_log_policy DEFAULT VALUES ON CONFLICT (only_row) DO NOTHING;

-- One field of a log row in its hash: the length (four bytes, big-endian; ff ff ff ff for
-- none), then the bytes.
CREATE OR REPLACE FUNCTION orvel_hash_field(value bytea) RETURNS bytea
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT coalesce(int4send(length(value)) || value, '\xffffffff'::bytea)
$$;

-- A log row's hash: SHA-256 of the hash of the row before it and of the row's fields in
-- this order, each as orvel_hash_field gives it (`orvel --verify-log` computes the same). In
-- PL/pgSQL, whose plan a session keeps: a SQL function's would be made anew at every change.
CREATE OR REPLACE FUNCTION orvel_row_hash(previous bytea, c orvel_change) RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    -- The fields before and after the ids are joined first: a Sort's ids run to megabytes,
    -- and each || copies all that stands before it.
    RETURN sha256((previous
        || orvel_hash_field(int8send(c.seq)) || orvel_hash_field(uuid_send(c.change_id))
        || orvel_hash_field(convert_to(c.made_by::text, 'UTF8'))
        || orvel_hash_field(int8send((extract(epoch FROM c.made_at) * 1000000)::bigint))
        || orvel_hash_field(int2send(c.kind)) || orvel_hash_field(int8send(c.entry_id))
        || orvel_hash_field(int8send(c.version)) || orvel_hash_field(int8send(c.before_id))
        || orvel_hash_field(int4send(c.sort_key)))
        || orvel_hash_field(c.ids)
        || (orvel_hash_field(c.model) || orvel_hash_field(c.color) || orvel_hash_field(c.number)
        || orvel_hash_field(c.region) || orvel_hash_field(c.tex) || orvel_hash_field(c.surname)
        || orvel_hash_field(c.name) || orvel_hash_field(c.adress)
        || orvel_hash_field(int8send(c.old_version))
        || orvel_hash_field(c.old_model) || orvel_hash_field(c.old_color)
        || orvel_hash_field(c.old_number) || orvel_hash_field(c.old_region)
        || orvel_hash_field(c.old_tex) || orvel_hash_field(c.old_surname)
        || orvel_hash_field(c.old_name) || orvel_hash_field(c.old_adress)));
END
$$;

-- The rows of version 1 chained in their order, once.
DO $$
DECLARE
    previous bytea := '\x'::bytea;
    logged orvel_change;
BEGIN
    IF (SELECT version FROM orvel_schema) = 1 THEN
        FOR logged IN SELECT * FROM orvel_change ORDER BY seq LOOP
            previous := orvel_row_hash(previous, logged);
            UPDATE orvel_change SET hash = previous WHERE seq = logged.seq;
        END LOOP;
        UPDATE orvel_register SET head_hash = previous;
        ALTER TABLE orvel_change ALTER COLUMN hash SET NOT NULL;
        UPDATE orvel_schema SET version = 2;
    END IF;
END
$$;

-- Version 3: the order apart from the entries. orvel_order holds the entries' ids in the
-- register's order, eight bytes each, big-endian, up to 1024 in a chunk; the chunks' keys leave
-- room between them for a chunk split in two. An id whose entry is gone is passed over by
-- every reader (a Delete leaves its id there until the order is next written). The register's
-- row counts the entries.
DO $$
BEGIN
    IF (SELECT version FROM orvel_schema) = 2 THEN
        CREATE TABLE orvel_order (
            chunk bigint PRIMARY KEY,
            ids bytea NOT NULL
        );
        -- Ids do not compress: stored as they are.
        ALTER TABLE orvel_order ALTER COLUMN ids SET STORAGE EXTERNAL;
        INSERT INTO orvel_order (chunk, ids)
            SELECT place / 1024 * 1048576, string_agg(int8send(id), '\x'::bytea ORDER BY place)
            FROM (SELECT id, row_number() OVER (ORDER BY position) - 1 AS place FROM orvel_entry) s
            GROUP BY place / 1024;
        ALTER TABLE orvel_entry DROP COLUMN position;
        -- A Sort's and a Reorder's log row holds the order it made.
        ALTER TABLE orvel_change ALTER COLUMN ids SET STORAGE EXTERNAL;
        ALTER TABLE orvel_register ADD COLUMN entries bigint NOT NULL DEFAULT 0;
        UPDATE orvel_register SET entries = (SELECT count(*) FROM orvel_entry);
        DROP FUNCTION IF EXISTS orvel_sort(uuid, integer), orvel_reorder(uuid, bytea),
            orvel_renumber();
        UPDATE orvel_schema SET version = 3;
    END IF;
END
$$;

-- Listeners on "orvel_change" hear of each change when it is committed.
CREATE OR REPLACE FUNCTION orvel_notify_change() RETURNS trigger
    LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('orvel_change', NEW.seq::text);
    RETURN NULL;
END
$$;
CREATE OR REPLACE TRIGGER orvel_change_notify AFTER INSERT ON orvel_change
    FOR EACH ROW EXECUTE FUNCTION orvel_notify_change();

-- True when the values of one field are what the register's files can hold and give back: no
-- byte below 32, no blank but where `blanks` allows (the address), none longer than the
-- field's room in "typefile".
CREATE OR REPLACE FUNCTION orvel_values_fit(v bytea[], room integer, blanks boolean)
    RETURNS boolean
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    RETURN (SELECT coalesce(bool_and(x IS NOT NULL AND length(x) <= room), true)
               AND coalesce(encode(string_agg(x, '\x41'::bytea), 'hex')
                                ~ CASE WHEN blanks THEN '^(?:[2-9a-f][0-9a-f])*$'
                                       ELSE '^(?:2[1-9a-f]|[3-9a-f][0-9a-f])*$' END, true)
            FROM unnest(v) AS x);
END
$$;

-- Refuses entries, given as one array for each field, that the register's files cannot hold.
CREATE OR REPLACE FUNCTION orvel_check_values(model bytea[], color bytea[], number bytea[],
                                              region bytea[], tex bytea[], surname bytea[],
                                              name bytea[], adress bytea[]) RETURNS void
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF NOT (cardinality(model) = ALL (ARRAY[cardinality(color), cardinality(number),
                                            cardinality(region), cardinality(tex),
                                            cardinality(surname), cardinality(name),
                                            cardinality(adress)])
            AND orvel_values_fit(model, 20, false) AND orvel_values_fit(color, 20, false)
            AND orvel_values_fit(number, 10, false) AND orvel_values_fit(region, 10, false)
            AND orvel_values_fit(tex, 10, false) AND orvel_values_fit(surname, 40, false)
            AND orvel_values_fit(name, 40, false) AND orvel_values_fit(adress, 100, true)) THEN
        RAISE EXCEPTION 'the server refuses a value that the register''s files cannot hold (a control character, a blank outside the address, or too long)'
            USING ERRCODE = 'check_violation';
    END IF;
END
$$;

-- The change's turn: waits for the register (no longer than lock_timeout) and returns the
-- sequence number of the change if the log holds it already under this id, else null.
-- Refuses a session that has switched off the timeouts that keep one clerk from holding the
-- others.
--
-- The turn is a lock of the register's table, not of its row: the lock manager hands a lock
-- on to the next in its queue directly, where waiters for a row each wake, find the row
-- updated, follow it to its new version and queue again, which made 20 clerks at once slower
-- than one. EXCLUSIVE lets every reader read (ACCESS SHARE, all a clerk or a reader may take
-- with SELECT alone) and keeps out anyone who would lock or write the row.
CREATE OR REPLACE FUNCTION orvel_take_turn(change uuid) RETURNS bigint
    LANGUAGE plpgsql AS $$
DECLARE
    made bigint;
BEGIN
    IF current_setting('idle_in_transaction_session_timeout')::interval NOT BETWEEN '1ms' AND '1min'
       OR current_setting('statement_timeout')::interval NOT BETWEEN '1ms' AND '10min' THEN
        RAISE EXCEPTION 'the server refuses changes from a session whose timeouts are off'
            USING ERRCODE = 'insufficient_privilege';
    END IF;
    BEGIN
        LOCK TABLE orvel_register IN EXCLUSIVE MODE;
    EXCEPTION WHEN lock_not_available THEN
        RAISE EXCEPTION 'the register is busy with another change; try again in a moment'
            USING ERRCODE = 'lock_not_available';
    END;
    SELECT c.seq INTO made FROM orvel_change c WHERE c.change_id = change;
    RETURN made;
END
$$;

-- A log row's hash as the row at sequence number `at_seq`, for orvel_log.
CREATE OR REPLACE FUNCTION orvel_row_hash_at(previous bytea, c orvel_change, at_seq bigint)
    RETURNS bytea
    LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
    c.seq := at_seq;
    RETURN orvel_row_hash(previous, c);
END
$$;

-- Logs the change (kind and what it names are set in `c`) under the next sequence number,
-- with the session's login, the server's clock and the chain's hash; returns the number.
-- The counter, the chain's head and the count of entries move in one update of the register's
-- row: each update leaves a version of the row that the changes waiting for their turn may
-- still see, and fewer versions keep the row's pages few.
CREATE OR REPLACE FUNCTION orvel_log(c orvel_change) RETURNS bigint
    LANGUAGE plpgsql AS $$
BEGIN
    c.made_by := session_user;
    c.made_at := clock_timestamp();
    UPDATE orvel_register r
        SET last_seq = r.last_seq + 1, head_hash = orvel_row_hash_at(r.head_hash, c, r.last_seq + 1),
            entries = r.entries + CASE c.kind WHEN 1 THEN 1 WHEN 5 THEN 1 WHEN 3 THEN -1 ELSE 0 END
        WHERE r.only_row
        RETURNING r.last_seq, r.head_hash INTO c.seq, c.hash;
    -- The row taken apart once (OFFSET 0): (c).* alone copies the whole row for each of its
    -- fields, a Sort's megabytes of ids too.
    INSERT INTO orvel_change SELECT (logged).* FROM (SELECT c AS logged OFFSET 0) AS one;
    RETURN c.seq;
END
$$;

-- The order's chunks.

-- The ids appended at the end of the order, filling the last chunk first.
CREATE OR REPLACE FUNCTION orvel_order_append(added bytea) RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    last_chunk bigint;
    room integer;
BEGIN
    SELECT o.chunk, 8192 - length(o.ids) INTO last_chunk, room
        FROM orvel_order o ORDER BY o.chunk DESC LIMIT 1;
    IF room > 0 THEN
        UPDATE orvel_order SET ids = ids || substr(added, 1, room) WHERE chunk = last_chunk;
        added := substr(added, room + 1);
    END IF;
    IF length(added) > 0 THEN
        INSERT INTO orvel_order (chunk, ids)
            SELECT coalesce(last_chunk, -1048576) + (k + 1)::bigint * 1048576,
                   substr(added, k * 8192 + 1, 8192)
            FROM generate_series(0, (length(added) - 1) / 8192) AS k;
    END IF;
END
$$;

-- The whole order written anew.
CREATE OR REPLACE FUNCTION orvel_order_set(ids bytea) RETURNS void
    LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM orvel_order;
    PERFORM orvel_order_append(ids);
END
$$;

-- The id at byte `at` of a chunk's ids.
CREATE OR REPLACE FUNCTION orvel_id_at(ids bytea, at integer) RETURNS bigint
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT ('x' || encode(substr(ids, at + 1, 8), 'hex'))::bit(64)::bigint
$$;

-- Where the order holds the id first: its chunk and byte; none where it holds it nowhere.
CREATE OR REPLACE FUNCTION orvel_order_find(wanted bigint, OUT chunk bigint, OUT at integer)
    LANGUAGE plpgsql AS $$
DECLARE
    needle constant bytea := int8send(wanted);
    held record;
    start integer;
    found integer;
BEGIN
    FOR held IN SELECT o.chunk, o.ids FROM orvel_order o WHERE position(needle IN o.ids) > 0
                ORDER BY o.chunk LOOP
        -- Only at a multiple of eight: the bytes may also stand across two ids.
        start := 0;
        LOOP
            found := position(needle IN substr(held.ids, start + 1));
            EXIT WHEN found = 0;
            at := start + found - 1;
            IF at % 8 = 0 THEN
                chunk := held.chunk;
                RETURN;
            END IF;
            start := at + 1;
        END LOOP;
    END LOOP;
    at := NULL;
END
$$;

-- The first id from byte `at` of the chunk on whose entry is there; none at the order's end.
CREATE OR REPLACE FUNCTION orvel_next_entry(from_chunk bigint, at integer) RETURNS bigint
    LANGUAGE plpgsql AS $$
DECLARE
    held record;
    candidate bigint;
BEGIN
    FOR held IN SELECT o.chunk, o.ids FROM orvel_order o WHERE o.chunk >= from_chunk
                ORDER BY o.chunk LOOP
        IF held.chunk > from_chunk THEN
            at := 0;
        END IF;
        WHILE at < length(held.ids) LOOP
            candidate := orvel_id_at(held.ids, at);
            IF EXISTS (SELECT FROM orvel_entry e WHERE e.id = candidate) THEN
                RETURN candidate;
            END IF;
            at := at + 8;
        END LOOP;
    END LOOP;
    RETURN NULL;
END
$$;

-- A chunk grown past twice its size by insertions split in two, with a key between it and the
-- next (the keys numbered anew where there is none).
CREATE OR REPLACE FUNCTION orvel_order_split(grown bigint) RETURNS void
    LANGUAGE plpgsql AS $$
DECLARE
    held bytea := (SELECT o.ids FROM orvel_order o WHERE o.chunk = grown);
    next_chunk bigint := (SELECT min(o.chunk) FROM orvel_order o WHERE o.chunk > grown);
    half integer;
BEGIN
    IF length(held) <= 16384 THEN
        RETURN;
    END IF;
    IF next_chunk = grown + 1 THEN
        WITH old AS (DELETE FROM orvel_order RETURNING *)
        INSERT INTO orvel_order (chunk, ids)
            SELECT (row_number() OVER (ORDER BY old.chunk) - 1) * 1048576, old.ids FROM old;
        PERFORM orvel_order_split((SELECT o.chunk FROM orvel_order o WHERE o.ids = held));
        RETURN;
    END IF;
    half := length(held) / 16 * 8;
    UPDATE orvel_order SET ids = substr(held, 1, half) WHERE chunk = grown;
    INSERT INTO orvel_order (chunk, ids)
        VALUES (coalesce(grown + (next_chunk - grown) / 2, grown + 1048576), substr(held, half + 1));
END
$$;

-- What each kind of change does, under its turn, to the change `c` as its function fills it:
-- each returns `c` with what the log keeps of it, or null for a conflict (nothing changed).

-- The entry of the change's values stored, with a new id and version.
CREATE OR REPLACE FUNCTION orvel_new_entry(c orvel_change) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
BEGIN
    c.version := orvel_new_number();
    INSERT INTO orvel_entry AS e (version, model, color, number, region, tex, surname, name,
                                  adress)
        VALUES (c.version, c.model, c.color, c.number, c.region, c.tex, c.surname, c.name,
                c.adress)
        RETURNING e.id INTO c.entry_id;
    RETURN c;
END
$$;

CREATE OR REPLACE FUNCTION orvel_make_add(c orvel_change) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
BEGIN
    c := orvel_new_entry(c);
    PERFORM orvel_order_append(int8send(c.entry_id));
    RETURN c;
END
$$;

-- The entry `c.entry_id` at the version `c.version`, or a conflict.
CREATE OR REPLACE FUNCTION orvel_make_put(c orvel_change) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
DECLARE
    replaced orvel_entry;
BEGIN
    SELECT * INTO replaced FROM orvel_entry e WHERE e.id = c.entry_id AND e.version = c.version;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    c.version := orvel_new_number();
    UPDATE orvel_entry e SET version = c.version, model = c.model, color = c.color,
                             number = c.number, region = c.region, tex = c.tex,
                             surname = c.surname, name = c.name, adress = c.adress
        WHERE e.id = c.entry_id;
    RETURN orvel_replaced(c, replaced);
END
$$;

CREATE OR REPLACE FUNCTION orvel_make_delete(c orvel_change) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
DECLARE
    replaced orvel_entry;
BEGIN
    DELETE FROM orvel_entry e WHERE e.id = c.entry_id AND e.version = c.version
        RETURNING * INTO replaced;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    c.version := NULL;
    RETURN orvel_replaced(c, replaced);
END
$$;

-- The values an entry had, for the log.
CREATE OR REPLACE FUNCTION orvel_replaced(c orvel_change, replaced orvel_entry)
    RETURNS orvel_change
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    SELECT replaced.version, replaced.model, replaced.color, replaced.number, replaced.region,
           replaced.tex, replaced.surname, replaced.name, replaced.adress
        INTO c.old_version, c.old_model, c.old_color, c.old_number, c.old_region, c.old_tex,
             c.old_surname, c.old_name, c.old_adress;
    RETURN c;
END
$$;

-- The entry put back between `after_entry` and `c.before_id`, the next entry of the order after
-- it (none: at that end), or a conflict when they are no longer neighbours.
CREATE OR REPLACE FUNCTION orvel_make_insert(c orvel_change, after_entry bigint)
    RETURNS orvel_change
    LANGUAGE plpgsql AS $$
DECLARE
    place_chunk bigint;
    place_at integer := 0;
BEGIN
    IF after_entry IS NULL THEN
        place_chunk := (SELECT min(o.chunk) FROM orvel_order o);
    ELSE
        IF NOT EXISTS (SELECT FROM orvel_entry e WHERE e.id = after_entry) THEN
            RETURN NULL;
        END IF;
        SELECT f.chunk, f.at + 8 INTO place_chunk, place_at FROM orvel_order_find(after_entry) f;
        IF place_chunk IS NULL THEN
            RETURN NULL;
        END IF;
    END IF;
    IF orvel_next_entry(place_chunk, place_at) IS DISTINCT FROM c.before_id THEN
        RETURN NULL;
    END IF;
    c := orvel_new_entry(c);
    IF place_chunk IS NULL THEN
        PERFORM orvel_order_append(int8send(c.entry_id));
    ELSE
        UPDATE orvel_order o
            SET ids = substr(o.ids, 1, place_at) || int8send(c.entry_id) || substr(o.ids, place_at + 1)
            WHERE o.chunk = place_chunk;
        PERFORM orvel_order_split(place_chunk);
    END IF;
    RETURN c;
END
$$;

-- The order `c.ids` as its client made it from the register as it saw it after change `seen`:
-- the entries added or put back since come after it, in the order they came, and the log
-- keeps the order so made. A conflict for an order that does not hold as many ids as that
-- register held entries, or when what came since is no longer in the log or filled the
-- register anew.
CREATE OR REPLACE FUNCTION orvel_make_order(c orvel_change, seen bigint) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
DECLARE
    register orvel_register;
    added bigint;
    deleted bigint;
    uploaded bigint;
    since bytea;
BEGIN
    SELECT * INTO register FROM orvel_register;
    IF seen IS NULL OR seen < register.start_seq OR seen > register.last_seq THEN
        RETURN NULL;
    END IF;
    SELECT count(*) FILTER (WHERE l.kind IN (1, 5)), count(*) FILTER (WHERE l.kind = 3),
           count(*) FILTER (WHERE l.kind = 100)
        INTO added, deleted, uploaded
        FROM orvel_change l WHERE l.seq > seen;
    IF uploaded > 0 OR length(c.ids) / 8 <> register.entries - added + deleted THEN
        RETURN NULL;
    END IF;
    SELECT string_agg(int8send(l.entry_id), '\x'::bytea ORDER BY l.seq) INTO since
        FROM orvel_change l WHERE l.seq > seen AND l.kind IN (1, 5);
    c.ids := c.ids || coalesce(since, '\x'::bytea);
    PERFORM orvel_order_set(c.ids);
    RETURN c;
END
$$;

CREATE OR REPLACE FUNCTION orvel_make_upload(c orvel_change) RETURNS orvel_change
    LANGUAGE plpgsql AS $$
BEGIN
    IF EXISTS (SELECT FROM orvel_entry) THEN
        RAISE EXCEPTION 'The server''s register is not empty: a folder can be uploaded only into an empty register'
            USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
    DELETE FROM orvel_order;
    RETURN c;
END
$$;

-- What every change function does: checks the values it stores, takes the change's turn
-- (returning the first call's number for a change id logged already), has the kind's
-- function make it, and logs it. `extra` is what the kind's function takes besides `c`.
CREATE OR REPLACE FUNCTION orvel_make(change uuid, c orvel_change, extra bigint,
                                      OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql AS $$
BEGIN
    IF c.model IS NOT NULL THEN
        PERFORM orvel_check_values(ARRAY[c.model], ARRAY[c.color], ARRAY[c.number],
                                   ARRAY[c.region], ARRAY[c.tex], ARRAY[c.surname],
                                   ARRAY[c.name], ARRAY[c.adress]);
    END IF;
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    c.change_id := change;
    c := CASE c.kind
             WHEN 1 THEN orvel_make_add(c)
             WHEN 3 THEN orvel_make_delete(c)
             WHEN 4 THEN orvel_make_order(c, extra)
             WHEN 5 THEN orvel_make_insert(c, extra)
             WHEN 6 THEN orvel_make_put(c)
             WHEN 7 THEN orvel_make_order(c, extra)
             WHEN 100 THEN orvel_make_upload(c)
         END;
    IF c.kind IS NULL THEN
        outcome := 'conflict';
        RETURN;
    END IF;
    seq := orvel_log(c);
END
$$;

-- An entry's values, for the change functions.
CREATE OR REPLACE FUNCTION orvel_with_values(c orvel_change, model bytea, color bytea,
                                             number bytea, region bytea, tex bytea,
                                             surname bytea, name bytea, adress bytea)
    RETURNS orvel_change
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    SELECT $2, $3, $4, $5, $6, $7, $8, $9
        INTO c.model, c.color, c.number, c.region, c.tex, c.surname, c.name, c.adress;
    RETURN c;
END
$$;

-- The change functions. Each returns the outcome, 'applied' (made now, or made before under
-- the same change id, which it then leaves as it was) or 'conflict' (an entry it expects is
-- gone or has another version: nothing changed), and the change's sequence number.

CREATE OR REPLACE FUNCTION orvel_add(change uuid, model bytea, color bytea, number bytea,
                                     region bytea, tex bytea, surname bytea, name bytea,
                                     adress bytea, OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    c.kind := 1;
    SELECT * INTO outcome, seq
        FROM orvel_make(change, orvel_with_values(c, $2, $3, $4, $5, $6, $7, $8, $9), NULL);
END
$$;

-- Edit and Put: the entry's values replaced.
CREATE OR REPLACE FUNCTION orvel_put(change uuid, entry bigint, expected bigint, model bytea,
                                     color bytea, number bytea, region bytea, tex bytea,
                                     surname bytea, name bytea, adress bytea,
                                     OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    c.kind := 6;
    c.entry_id := entry;
    c.version := expected;
    SELECT * INTO outcome, seq
        FROM orvel_make(change, orvel_with_values(c, $4, $5, $6, $7, $8, $9, $10, $11), NULL);
END
$$;

CREATE OR REPLACE FUNCTION orvel_delete(change uuid, entry bigint, expected bigint,
                                        OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    c.kind := 3;
    c.entry_id := entry;
    c.version := expected;
    SELECT * INTO outcome, seq FROM orvel_make(change, c, NULL);
END
$$;

-- An entry put back between two neighbours (none at an end); a conflict when they are no
-- longer neighbours.
CREATE OR REPLACE FUNCTION orvel_insert(change uuid, after_entry bigint, before_entry bigint,
                                        model bytea, color bytea, number bytea, region bytea,
                                        tex bytea, surname bytea, name bytea, adress bytea,
                                        OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    c.kind := 5;
    c.before_id := before_entry;
    SELECT * INTO outcome, seq
        FROM orvel_make(change, orvel_with_values(c, $4, $5, $6, $7, $8, $9, $10, $11),
                        after_entry);
END
$$;

-- Refuses an order that is not eight bytes an id.
CREATE OR REPLACE FUNCTION orvel_check_order(ids bytea) RETURNS void
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF ids IS NULL OR length(ids) % 8 <> 0 THEN
        RAISE EXCEPTION 'an order of ids takes eight bytes each' USING ERRCODE = 'invalid_parameter_value';
    END IF;
END
$$;

-- The register sorted by a key (1 model, 2 number, 3 year, 4 surname): the order `ids` the
-- client sorted the register into as it saw it after change `seen` (equal keys keep their
-- order; bytea compares as unsigned bytes, as the program sorts).
CREATE OR REPLACE FUNCTION orvel_sort(change uuid, sort_key integer, seen bigint, ids bytea,
                                      OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    IF sort_key NOT BETWEEN 1 AND 4 THEN
        RAISE EXCEPTION 'no such sort key: %', sort_key USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM orvel_check_order(ids);
    c.kind := 4;
    c.sort_key := sort_key;
    c.ids := ids;
    SELECT * INTO outcome, seq FROM orvel_make(change, c, seen);
END
$$;

-- The register put in the order of the ids (eight bytes each, big-endian), as the client saw
-- the register after change `seen`.
CREATE OR REPLACE FUNCTION orvel_reorder(change uuid, seen bigint, ids bytea, OUT outcome text,
                                         OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    PERFORM orvel_check_order(ids);
    c.kind := 7;
    c.ids := ids;
    SELECT * INTO outcome, seq FROM orvel_make(change, c, seen);
END
$$;

-- A folder's register copied into the empty register: orvel_upload_begin, then
-- orvel_upload_rows for each part of the entries (an array of values for each field), all in
-- one transaction.
CREATE OR REPLACE FUNCTION orvel_upload_begin(change uuid, OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
BEGIN
    c.kind := 100;
    SELECT * INTO outcome, seq FROM orvel_make(change, c, NULL);
END
$$;

CREATE OR REPLACE FUNCTION orvel_upload_rows(change uuid, model bytea[], color bytea[],
                                             number bytea[], region bytea[], tex bytea[],
                                             surname bytea[], name bytea[], adress bytea[])
    RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    placed bytea;
    taken bigint;
BEGIN
    -- Only into the upload this transaction began.
    IF NOT EXISTS (SELECT FROM orvel_change c WHERE c.change_id = change AND c.kind = 100
                       AND c.xmin = pg_current_xact_id()::xid) THEN
        RAISE EXCEPTION 'an upload''s entries go with the upload begun in the same transaction'
            USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
    PERFORM orvel_check_values(model, color, number, region, tex, surname, name, adress);
    WITH u AS (SELECT orvel_new_number() AS id, x.*
               FROM unnest($2, $3, $4, $5, $6, $7, $8, $9) WITH ORDINALITY
                   AS x(model, color, number, region, tex, surname, name, adress, i)),
         stored AS (INSERT INTO orvel_entry (id, version, model, color, number, region, tex,
                                             surname, name, adress)
                    SELECT u.id, orvel_new_number(), u.model, u.color, u.number, u.region, u.tex,
                           u.surname, u.name, u.adress
                    FROM u)
    SELECT string_agg(int8send(u.id), '\x'::bytea ORDER BY u.i), count(*) INTO placed, taken
        FROM u;
    PERFORM orvel_order_append(coalesce(placed, '\x'::bytea));
    UPDATE orvel_register SET entries = entries + taken;
END
$$;

-- For a client, as a reader or a clerk: the sequence number under which the change is in the
-- log, or null.
CREATE OR REPLACE FUNCTION orvel_change_seq(change uuid) RETURNS bigint
    LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
    SELECT seq FROM orvel_change WHERE change_id = change
$$;

-- Every change of the log that touched the entry, newest first: its own (add, insert, put,
-- delete) and the orders of the whole register made while it was there.
CREATE OR REPLACE FUNCTION orvel_entry_history(entry bigint)
    RETURNS SETOF orvel_change
    LANGUAGE sql STABLE SET search_path = pg_catalog, public, pg_temp AS $$
    SELECT * FROM orvel_change c
    WHERE c.entry_id = entry
       OR (c.kind IN (4, 7)
           AND c.seq > coalesce((SELECT min(f.seq) FROM orvel_change f
                                 WHERE f.entry_id = entry AND f.kind IN (1, 5)),
                                (SELECT max(u.seq) FROM orvel_change u WHERE u.kind = 100), 0)
           AND c.seq < coalesce((SELECT min(d.seq) FROM orvel_change d
                                 WHERE d.entry_id = entry AND d.kind = 3), 9223372036854775807))
    ORDER BY c.seq DESC
$$;

-- Removes what the policy does not keep; the hash of the last row removed becomes the
-- chain's start. Returns the rows removed. For the owner, from a nightly job.
CREATE OR REPLACE FUNCTION orvel_prune_log() RETURNS bigint
    LANGUAGE plpgsql SET search_path = pg_catalog, public, pg_temp AS $$
DECLARE
    last_removed orvel_change;
    removed bigint;
BEGIN
    PERFORM FROM orvel_register FOR UPDATE;
    SELECT * INTO last_removed FROM orvel_change c
    WHERE c.made_at < clock_timestamp() - make_interval(days => (SELECT keep_days FROM orvel_log_policy))
      AND c.seq <= (SELECT last_seq FROM orvel_register) - (SELECT keep_changes FROM orvel_log_policy)
    ORDER BY c.seq DESC LIMIT 1;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    DELETE FROM orvel_change c WHERE c.seq <= last_removed.seq;
    GET DIAGNOSTICS removed = ROW_COUNT;
    UPDATE orvel_register SET start_seq = last_removed.seq, start_hash = last_removed.hash;
    RETURN removed;
END
$$;

-- ---- A list brought in from a file, and taken back ----------------------------------------
-- A list's entries go in parts of thousands, each part one call, all parts in one transaction
-- (`first`: the place of the part's first entry in the list, from 0). Each entry appended or
-- removed is logged as an add or a delete of its own, in the list's order (a removal from the
-- last entry back), the first under the change's id and the others under ids made from it, so
-- that every client replays them, the history of each entry names them and the log's chain
-- and `orvel --verify-log` go on as they do; the register's row moves once a part. Every entry
-- of one list gets the one version, so that taking the list back can tell its entries from
-- those another clerk added or changed since. A part of a change the log holds already from an
-- earlier transaction does nothing ('applied'): a retry after a lost acknowledgement.

-- The change's id of the list's entry at `place` (from 0).
CREATE OR REPLACE FUNCTION orvel_part_change_id(change uuid, place bigint) RETURNS uuid
    LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT CASE WHEN place = 0 THEN change ELSE md5(change::text || '/' || place)::uuid END
$$;

-- The change's turn for one part: the sequence number of its first row where an earlier
-- transaction made it (nothing to do), else null; refuses a part out of its order.
CREATE OR REPLACE FUNCTION orvel_part_turn(change uuid, first integer) RETURNS bigint
    LANGUAGE plpgsql AS $$
DECLARE
    made bigint := orvel_take_turn(change);
    ours boolean := EXISTS (SELECT FROM orvel_change c WHERE c.seq = made
                                                          AND c.xmin = pg_current_xact_id()::xid);
BEGIN
    IF made IS NOT NULL AND NOT ours THEN
        RETURN made;
    END IF;
    IF (first = 0) <> (made IS NULL) THEN
        RAISE EXCEPTION 'a list''s parts go in their order, all in one transaction'
            USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
    RETURN NULL;
END
$$;

-- The chain's end as the register's row holds it: a row of its sequence number and hash.
CREATE OR REPLACE FUNCTION orvel_chain_end() RETURNS orvel_change
    LANGUAGE plpgsql AS $$
DECLARE
    last orvel_change;
BEGIN
    SELECT r.last_seq, r.head_hash INTO last.seq, last.hash FROM orvel_register r
        WHERE r.only_row;
    RETURN last;
END
$$;

-- Logs the row `c` after the row `previous` (its sequence number and hash), as orvel_log does,
-- leaving the register's row to orvel_chain_moved; returns the row as logged.
CREATE OR REPLACE FUNCTION orvel_log_after(c orvel_change, previous orvel_change)
    RETURNS orvel_change
    LANGUAGE plpgsql AS $$
BEGIN
    c.made_by := session_user;
    c.made_at := clock_timestamp();
    c.seq := previous.seq + 1;
    c.hash := orvel_row_hash(previous.hash, c);
    INSERT INTO orvel_change SELECT (c).*;
    RETURN c;
END
$$;

-- The register's row moved on to the row `last` logged; returns the sequence number of the
-- change's first row.
CREATE OR REPLACE FUNCTION orvel_chain_moved(change uuid, last orvel_change) RETURNS bigint
    LANGUAGE plpgsql AS $$
BEGIN
    UPDATE orvel_register r SET last_seq = last.seq, head_hash = last.hash WHERE r.only_row;
    RETURN (SELECT x.seq FROM orvel_change x WHERE x.change_id = change);
END
$$;

CREATE OR REPLACE FUNCTION orvel_append(change uuid, first integer, model bytea[],
                                        color bytea[], number bytea[], region bytea[],
                                        tex bytea[], surname bytea[], name bytea[],
                                        adress bytea[], OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
    shared_version bigint;
    previous orvel_change;
    placed bytea := '\x'::bytea;
BEGIN
    PERFORM orvel_check_values($3, $4, $5, $6, $7, $8, $9, $10);
    outcome := 'applied';
    seq := orvel_part_turn(change, first);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    shared_version := coalesce((SELECT x.version FROM orvel_change x WHERE x.change_id = change),
                               orvel_new_number());
    previous := orvel_chain_end();
    FOR i IN 1..coalesce(cardinality($3), 0) LOOP
        c := NULL;
        c.change_id := orvel_part_change_id(change, first + i - 1);
        c.kind := 1;
        c.version := shared_version;
        INSERT INTO orvel_entry AS e (version, model, color, number, region, tex, surname, name,
                                      adress)
            VALUES (shared_version, $3[i], $4[i], $5[i], $6[i], $7[i], $8[i], $9[i], $10[i])
            RETURNING e.id INTO c.entry_id;
        placed := placed || int8send(c.entry_id);
        SELECT $3[i], $4[i], $5[i], $6[i], $7[i], $8[i], $9[i], $10[i]
            INTO c.model, c.color, c.number, c.region, c.tex, c.surname, c.name, c.adress;
        previous := orvel_log_after(c, previous);
    END LOOP;
    -- At the end of the order, and counted, as an Add puts each.
    PERFORM orvel_order_append(placed);
    UPDATE orvel_register SET entries = entries + coalesce(cardinality($3), 0) WHERE only_row;
    seq := orvel_chain_moved(change, previous);
END
$$;

-- The entries of a list taken back: each must still be there at the list's version, else
-- nothing of the part is removed ('conflict'), and the caller rolls the transaction back.
CREATE OR REPLACE FUNCTION orvel_remove(change uuid, first integer, ids bigint[],
                                        expected bigint, OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
    replaced orvel_entry;
    previous orvel_change;
BEGIN
    outcome := 'applied';
    seq := orvel_part_turn(change, first);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    IF (SELECT count(DISTINCT w) FROM unnest(ids) AS w) <> coalesce(cardinality(ids), 0)
       OR (SELECT count(*) FROM orvel_entry e JOIN unnest(ids) AS w(id) ON e.id = w.id
           WHERE e.version = expected) <> coalesce(cardinality(ids), 0) THEN
        outcome := 'conflict';
        RETURN;
    END IF;
    previous := orvel_chain_end();
    FOR i IN 1..coalesce(cardinality(ids), 0) LOOP
        DELETE FROM orvel_entry e WHERE e.id = ids[i] RETURNING * INTO replaced;
        c := NULL;
        c.change_id := orvel_part_change_id(change, first + i - 1);
        c.kind := 3;
        c.entry_id := ids[i];
        SELECT replaced.version, replaced.model, replaced.color, replaced.number, replaced.region,
               replaced.tex, replaced.surname, replaced.name, replaced.adress
            INTO c.old_version, c.old_model, c.old_color, c.old_number, c.old_region, c.old_tex,
                 c.old_surname, c.old_name, c.old_adress;
        previous := orvel_log_after(c, previous);
    END LOOP;
    -- Their ids stay in the order, as a Delete leaves one, until the order is next written.
    UPDATE orvel_register SET entries = entries - coalesce(cardinality(ids), 0) WHERE only_row;
    seq := orvel_chain_moved(change, previous);
END
$$;

REVOKE ALL ON FUNCTION orvel_part_change_id(uuid, bigint), orvel_part_turn(uuid, integer),
    orvel_chain_end(), orvel_log_after(orvel_change, orvel_change),
    orvel_chain_moved(uuid, orvel_change),
    orvel_append(uuid, integer, bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[],
                 bytea[]),
    orvel_remove(uuid, integer, bigint[], bigint) FROM PUBLIC;

-- Group roles: grant one of them to each clerk's login role.
DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'orvel_clerk') THEN
        CREATE ROLE orvel_clerk NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'orvel_reader') THEN
        CREATE ROLE orvel_reader NOLOGIN;
    END IF;
END
$$;
-- Readers and clerks read the tables; nobody but the owner writes them.
REVOKE ALL ON orvel_schema, orvel_register, orvel_entry, orvel_order, orvel_change,
    orvel_log_policy FROM PUBLIC, orvel_reader, orvel_clerk;
GRANT SELECT ON orvel_schema, orvel_register, orvel_entry, orvel_order, orvel_change,
    orvel_log_policy TO orvel_reader, orvel_clerk;
-- No function is anyone's but those granted here.
REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
    orvel_add(uuid, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_put(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_delete(uuid, bigint, bigint),
    orvel_insert(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_sort(uuid, integer, bigint, bytea), orvel_reorder(uuid, bigint, bytea),
    orvel_upload_begin(uuid),
    orvel_upload_rows(uuid, bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[]) TO orvel_clerk;
GRANT EXECUTE ON FUNCTION
    orvel_append(uuid, integer, bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[],
                 bytea[]),
    orvel_remove(uuid, integer, bigint[], bigint) TO orvel_clerk;
GRANT EXECUTE ON FUNCTION orvel_change_seq(uuid), orvel_entry_history(bigint),
    orvel_hash_field(bytea), orvel_values_fit(bytea[], integer, boolean)
    TO orvel_reader, orvel_clerk;

-- No role but the owner makes objects here, temporary ones included, and every session gets
-- timeouts: a lock waited for, a statement and a transaction left open end within bounds.
-- The database's settings reach every login's session (a group role's would reach none).
REVOKE CREATE ON SCHEMA public FROM PUBLIC;
DO $$
BEGIN
    EXECUTE format('REVOKE TEMPORARY ON DATABASE %I FROM PUBLIC', current_database());
    EXECUTE format('ALTER DATABASE %I SET lock_timeout = %L', current_database(), '3s');
    EXECUTE format('ALTER DATABASE %I SET statement_timeout = %L', current_database(), '5min');
    EXECUTE format('ALTER DATABASE %I SET idle_in_transaction_session_timeout = %L',
                   current_database(), '5s');
END
$$;

COMMIT;
