-- The shared register of ORVEL on a PostgreSQL server, schema version 2.
--
-- Applied by `orvel --init-server CONNINFO` (or psql -f) as the owner of the database. Applying
-- it to an empty database makes the register; to a database at version 1, upgrades it in
-- place, keeping its entries and its log; to a database at this version, changes nothing but
-- the database's settings and grants, which it sets again. A database at a later version is
-- refused, so an older program never takes a newer schema back.
--
-- The register is serial: every change takes the register (orvel_register) for its transaction,
-- counts on its sequence number and logs itself in orvel_change, so that a client that has
-- seen the changes up to N can bring its copy up to date by replaying those after N.
--
-- Clerks and readers hold no right to write any table. Every change is a call of one of the
-- functions below, which run as the schema's owner: each checks the versions it expects and
-- the values, makes the change, logs it with the session's login and the server's clock,
-- chains the log row's hash to the one before, and notifies the listeners, all in the one
-- statement the client sends.
BEGIN;
-- What exists already is skipped without a word.
SET LOCAL client_min_messages = warning;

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
    IF (SELECT version FROM orvel_schema) > 2 THEN
        RAISE EXCEPTION 'the database holds ORVEL schema version %, newer than this program''s 2',
            (SELECT version FROM orvel_schema);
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
CREATE INDEX IF NOT EXISTS orvel_entry_position ON orvel_entry (position);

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
    RETURN sha256(previous
        || orvel_hash_field(int8send(c.seq)) || orvel_hash_field(uuid_send(c.change_id))
        || orvel_hash_field(convert_to(c.made_by::text, 'UTF8'))
        || orvel_hash_field(int8send((extract(epoch FROM c.made_at) * 1000000)::bigint))
        || orvel_hash_field(int2send(c.kind)) || orvel_hash_field(int8send(c.entry_id))
        || orvel_hash_field(int8send(c.version)) || orvel_hash_field(int8send(c.before_id))
        || orvel_hash_field(int4send(c.sort_key)) || orvel_hash_field(c.ids)
        || orvel_hash_field(c.model) || orvel_hash_field(c.color) || orvel_hash_field(c.number)
        || orvel_hash_field(c.region) || orvel_hash_field(c.tex) || orvel_hash_field(c.surname)
        || orvel_hash_field(c.name) || orvel_hash_field(c.adress)
        || orvel_hash_field(int8send(c.old_version))
        || orvel_hash_field(c.old_model) || orvel_hash_field(c.old_color)
        || orvel_hash_field(c.old_number) || orvel_hash_field(c.old_region)
        || orvel_hash_field(c.old_tex) || orvel_hash_field(c.old_surname)
        || orvel_hash_field(c.old_name) || orvel_hash_field(c.old_adress));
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
-- The counter and the chain's head move in one update of the register's row: each update
-- leaves a version of the row that the changes waiting for their turn may still see, and
-- fewer versions keep the row's pages few.
CREATE OR REPLACE FUNCTION orvel_log(c orvel_change) RETURNS bigint
    LANGUAGE plpgsql AS $$
BEGIN
    c.made_by := session_user;
    c.made_at := clock_timestamp();
    UPDATE orvel_register r
        SET last_seq = r.last_seq + 1, head_hash = orvel_row_hash_at(r.head_hash, c, r.last_seq + 1)
        WHERE r.only_row
        RETURNING r.last_seq, r.head_hash INTO c.seq, c.hash;
    INSERT INTO orvel_change SELECT (c).*;
    RETURN c.seq;
END
$$;

-- Numbers the register's order anew in even steps, keeping it.
CREATE OR REPLACE FUNCTION orvel_renumber() RETURNS void
    LANGUAGE sql AS $$
    UPDATE orvel_entry e SET position = s.place * 65536
    FROM (SELECT id, row_number() OVER (ORDER BY position) AS place FROM orvel_entry) s
    WHERE e.id = s.id AND e.position <> s.place * 65536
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
    PERFORM orvel_check_values(ARRAY[model], ARRAY[color], ARRAY[number], ARRAY[region],
                               ARRAY[tex], ARRAY[surname], ARRAY[name], ARRAY[adress]);
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    c.change_id := change;
    c.kind := 1;
    c.version := orvel_new_number();
    INSERT INTO orvel_entry AS e (version, position, model, color, number, region, tex, surname,
                                  name, adress)
        SELECT c.version, coalesce(max(x.position), 0) + 65536, $2, $3, $4, $5, $6, $7, $8, $9
        FROM orvel_entry x
        RETURNING e.id INTO c.entry_id;
    SELECT $2, $3, $4, $5, $6, $7, $8, $9
        INTO c.model, c.color, c.number, c.region, c.tex, c.surname, c.name, c.adress;
    seq := orvel_log(c);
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
    replaced orvel_entry;
BEGIN
    PERFORM orvel_check_values(ARRAY[model], ARRAY[color], ARRAY[number], ARRAY[region],
                               ARRAY[tex], ARRAY[surname], ARRAY[name], ARRAY[adress]);
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    SELECT * INTO replaced FROM orvel_entry e WHERE e.id = entry AND e.version = expected;
    IF NOT FOUND THEN
        outcome := 'conflict';
        RETURN;
    END IF;
    c.change_id := change;
    c.kind := 6;
    c.entry_id := entry;
    c.version := orvel_new_number();
    UPDATE orvel_entry e SET version = c.version, model = $4, color = $5, number = $6,
                             region = $7, tex = $8, surname = $9, name = $10, adress = $11
        WHERE e.id = entry;
    SELECT $4, $5, $6, $7, $8, $9, $10, $11
        INTO c.model, c.color, c.number, c.region, c.tex, c.surname, c.name, c.adress;
    SELECT replaced.version, replaced.model, replaced.color, replaced.number, replaced.region,
           replaced.tex, replaced.surname, replaced.name, replaced.adress
        INTO c.old_version, c.old_model, c.old_color, c.old_number, c.old_region, c.old_tex,
             c.old_surname, c.old_name, c.old_adress;
    seq := orvel_log(c);
END
$$;

CREATE OR REPLACE FUNCTION orvel_delete(change uuid, entry bigint, expected bigint,
                                        OUT outcome text, OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
    replaced orvel_entry;
BEGIN
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    DELETE FROM orvel_entry e WHERE e.id = entry AND e.version = expected RETURNING * INTO replaced;
    IF NOT FOUND THEN
        outcome := 'conflict';
        RETURN;
    END IF;
    c.change_id := change;
    c.kind := 3;
    c.entry_id := entry;
    SELECT replaced.version, replaced.model, replaced.color, replaced.number, replaced.region,
           replaced.tex, replaced.surname, replaced.name, replaced.adress
        INTO c.old_version, c.old_model, c.old_color, c.old_number, c.old_region, c.old_tex,
             c.old_surname, c.old_name, c.old_adress;
    seq := orvel_log(c);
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
    low bigint;
    high bigint;
    place bigint;
BEGIN
    PERFORM orvel_check_values(ARRAY[model], ARRAY[color], ARRAY[number], ARRAY[region],
                               ARRAY[tex], ARRAY[surname], ARRAY[name], ARRAY[adress]);
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    FOR attempt IN 1..2 LOOP
        low := (SELECT position FROM orvel_entry WHERE id = after_entry);
        high := (SELECT position FROM orvel_entry WHERE id = before_entry);
        IF (after_entry IS NOT NULL AND low IS NULL) OR (before_entry IS NOT NULL AND high IS NULL)
           OR EXISTS (SELECT FROM orvel_entry WHERE (low IS NULL OR position > low)
                                               AND (high IS NULL OR position < high)) THEN
            outcome := 'conflict';
            RETURN;
        END IF;
        place := CASE WHEN low IS NULL AND high IS NULL THEN 65536
                      WHEN low IS NULL THEN high - 65536
                      WHEN high IS NULL THEN low + 65536
                      WHEN high - low >= 2 THEN low + (high - low) / 2 END;
        EXIT WHEN place IS NOT NULL;
        PERFORM orvel_renumber();
    END LOOP;
    IF place IS NULL THEN
        RAISE EXCEPTION 'no room in the register''s order';
    END IF;
    c.change_id := change;
    c.kind := 5;
    c.version := orvel_new_number();
    c.before_id := before_entry;
    INSERT INTO orvel_entry AS e (version, position, model, color, number, region, tex, surname,
                                  name, adress)
        VALUES (c.version, place, $4, $5, $6, $7, $8, $9, $10, $11)
        RETURNING e.id INTO c.entry_id;
    SELECT $4, $5, $6, $7, $8, $9, $10, $11
        INTO c.model, c.color, c.number, c.region, c.tex, c.surname, c.name, c.adress;
    seq := orvel_log(c);
END
$$;

-- The register sorted by a key (1 model, 2 number, 3 year, 4 surname; equal keys keep their
-- order; bytea compares as unsigned bytes, as the program sorts).
CREATE OR REPLACE FUNCTION orvel_sort(change uuid, sort_key integer, OUT outcome text,
                                      OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
    sort_columns constant text[] := ARRAY['model', 'number', 'tex', 'surname'];
BEGIN
    IF sort_key NOT BETWEEN 1 AND 4 THEN
        RAISE EXCEPTION 'no such sort key: %', sort_key USING ERRCODE = 'invalid_parameter_value';
    END IF;
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    EXECUTE format('UPDATE orvel_entry e SET position = s.place * 65536 FROM (SELECT id, '
                   'row_number() OVER (ORDER BY %I, position) AS place FROM orvel_entry) s '
                   'WHERE e.id = s.id AND e.position <> s.place * 65536', sort_columns[sort_key]);
    c.change_id := change;
    c.kind := 4;
    c.sort_key := sort_key;
    seq := orvel_log(c);
END
$$;

-- The register put in the order of the ids (eight bytes each, big-endian): the same entries,
-- no more and no fewer, or a conflict.
CREATE OR REPLACE FUNCTION orvel_reorder(change uuid, ids bytea, OUT outcome text,
                                         OUT seq bigint)
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    c orvel_change;
    wanted bigint[];
BEGIN
    IF length(ids) % 8 <> 0 THEN
        RAISE EXCEPTION 'an order of ids takes eight bytes each' USING ERRCODE = 'invalid_parameter_value';
    END IF;
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    wanted := ARRAY(SELECT ('x' || encode(substr(ids, i * 8 + 1, 8), 'hex'))::bit(64)::bigint
                    FROM generate_series(0, length(ids) / 8 - 1) AS i ORDER BY i);
    IF (SELECT count(*) FROM orvel_entry) <> cardinality(wanted)
       OR (SELECT count(DISTINCT w) FROM unnest(wanted) AS w) <> cardinality(wanted)
       OR (SELECT count(*) FROM orvel_entry WHERE id = ANY (wanted)) <> cardinality(wanted) THEN
        outcome := 'conflict';
        RETURN;
    END IF;
    UPDATE orvel_entry e SET position = o.place * 65536
        FROM unnest(wanted) WITH ORDINALITY AS o(id, place)
        WHERE e.id = o.id AND e.position <> o.place * 65536;
    c.change_id := change;
    c.kind := 7;
    c.ids := ids;
    seq := orvel_log(c);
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
    outcome := 'applied';
    seq := orvel_take_turn(change);
    IF seq IS NOT NULL THEN
        RETURN;
    END IF;
    IF EXISTS (SELECT FROM orvel_entry) THEN
        RAISE EXCEPTION 'The server''s register is not empty: a folder can be uploaded only into an empty register'
            USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
    c.change_id := change;
    c.kind := 100;
    seq := orvel_log(c);
END
$$;

CREATE OR REPLACE FUNCTION orvel_upload_rows(change uuid, model bytea[], color bytea[],
                                             number bytea[], region bytea[], tex bytea[],
                                             surname bytea[], name bytea[], adress bytea[])
    RETURNS void
    LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp
    SET lock_timeout = '3s' AS $$
DECLARE
    start bigint;
BEGIN
    -- Only into the upload this transaction began.
    IF NOT EXISTS (SELECT FROM orvel_change c WHERE c.change_id = change AND c.kind = 100
                       AND c.xmin = pg_current_xact_id()::xid) THEN
        RAISE EXCEPTION 'an upload''s entries go with the upload begun in the same transaction'
            USING ERRCODE = 'object_not_in_prerequisite_state';
    END IF;
    PERFORM orvel_check_values(model, color, number, region, tex, surname, name, adress);
    start := (SELECT coalesce(max(e.position), 0) FROM orvel_entry e);
    INSERT INTO orvel_entry (version, position, model, color, number, region, tex, surname, name,
                             adress)
        SELECT orvel_new_number(), start + u.i * 65536, u.model, u.color, u.number, u.region,
               u.tex, u.surname, u.name, u.adress
        FROM unnest($2, $3, $4, $5, $6, $7, $8, $9) WITH ORDINALITY
            AS u(model, color, number, region, tex, surname, name, adress, i);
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
REVOKE ALL ON orvel_schema, orvel_register, orvel_entry, orvel_change, orvel_log_policy
    FROM PUBLIC, orvel_reader, orvel_clerk;
GRANT SELECT ON orvel_schema, orvel_register, orvel_entry, orvel_change, orvel_log_policy
    TO orvel_reader, orvel_clerk;
REVOKE ALL ON FUNCTION orvel_new_number(), orvel_hash_field(bytea),
    orvel_row_hash(bytea, orvel_change), orvel_row_hash_at(bytea, orvel_change, bigint),
    orvel_values_fit(bytea[], integer, boolean),
    orvel_check_values(bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[]),
    orvel_take_turn(uuid), orvel_log(orvel_change),
    orvel_renumber(), orvel_add(uuid, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_put(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_delete(uuid, bigint, bigint),
    orvel_insert(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_sort(uuid, integer), orvel_reorder(uuid, bytea), orvel_upload_begin(uuid),
    orvel_upload_rows(uuid, bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[]),
    orvel_change_seq(uuid), orvel_entry_history(bigint),
    orvel_prune_log(), orvel_notify_change() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION
    orvel_add(uuid, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_put(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_delete(uuid, bigint, bigint),
    orvel_insert(uuid, bigint, bigint, bytea, bytea, bytea, bytea, bytea, bytea, bytea, bytea),
    orvel_sort(uuid, integer), orvel_reorder(uuid, bytea), orvel_upload_begin(uuid),
    orvel_upload_rows(uuid, bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[], bytea[]) TO orvel_clerk;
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
