-- The shared register of ORVEL on a PostgreSQL server, schema version 1.
--
-- Applied by `orvel --init-server CONNINFO` (or psql -f) as the owner of the database. Applying
-- it again to a database at this version changes nothing; a database at a later version is
-- refused, so an older program never takes a newer schema back.
--
-- The register is serial: every change takes the row of orvel_register for its transaction,
-- counts on its sequence number and logs itself in orvel_change, so that a client that has
-- seen the changes up to N can bring its copy up to date by replaying those after N.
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
INSERT INTO orvel_schema (version) VALUES (1) ON CONFLICT (only_row) DO NOTHING;

DO $$
BEGIN
    IF (SELECT version FROM orvel_schema) > 1 THEN
        RAISE EXCEPTION 'the database holds ORVEL schema version %, newer than this program''s 1',
            (SELECT version FROM orvel_schema);
    END IF;
END
$$;

-- The number of the last change made: updating it serialises the changes.
CREATE TABLE IF NOT EXISTS orvel_register (
    only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row),
    last_seq bigint NOT NULL DEFAULT 0
);
INSERT INTO orvel_register DEFAULT VALUES ON CONFLICT (only_row) DO NOTHING;

-- The entries in the register's order (by position), each value in the register's own bytes
-- (Windows-1251), as the local register stores it.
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
-- change_id is made by the client, so a change retried after a lost acknowledgement is
-- recognised and never made twice.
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
REVOKE ALL ON orvel_schema, orvel_register, orvel_entry, orvel_change FROM PUBLIC;
GRANT SELECT ON orvel_schema, orvel_register, orvel_entry, orvel_change
    TO orvel_reader, orvel_clerk;
GRANT UPDATE ON orvel_register TO orvel_clerk;
GRANT INSERT, UPDATE, DELETE ON orvel_entry TO orvel_clerk;
GRANT INSERT ON orvel_change TO orvel_clerk;

COMMIT;
