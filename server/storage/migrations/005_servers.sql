-- Several servers on one database. Times in milliseconds are Unix times.
-- The registry: each running server's address, start, last heartbeat (every 10 s; three
-- missed ones count as gone) and its tables (tables_json: [{"table", "playing", "person",
-- "bot", "held"}]).
CREATE TABLE servers (
    server_id TEXT PRIMARY KEY,
    address TEXT NOT NULL,
    port INTEGER NOT NULL,
    started_at TEXT NOT NULL,
    heartbeat_ms BIGINT NOT NULL,
    tables INTEGER NOT NULL DEFAULT 0,
    person_seats INTEGER NOT NULL DEFAULT 0,
    bot_seats INTEGER NOT NULL DEFAULT 0,
    held_seats INTEGER NOT NULL DEFAULT 0,
    tables_json TEXT NOT NULL DEFAULT '[]'
);
-- One seat per account across servers: the server seating (or holding) it renews the lease;
-- a lease past its expiry belongs to nobody.
CREATE TABLE seat_leases (
    account TEXT PRIMARY KEY,
    server_id TEXT NOT NULL,
    connection BIGINT NOT NULL,
    expires_ms BIGINT NOT NULL
);
CREATE INDEX seat_leases_server ON seat_leases (server_id);
-- Bans (kind 'ban') and mutes (kind 'mute') until a time, with why and who gave them.
CREATE TABLE restrictions (
    account TEXT NOT NULL,
    kind TEXT NOT NULL,
    until_ms BIGINT NOT NULL,
    reason TEXT NOT NULL,
    unix_user TEXT NOT NULL,
    at TEXT NOT NULL,
    PRIMARY KEY (account, kind)
);
-- What every server acts on as it sees it: ban, kick, mute, unmute, notice. Ids only grow.
CREATE TABLE moderation_events (
    id BIGINT PRIMARY KEY,
    kind TEXT NOT NULL,
    account TEXT NOT NULL,
    text TEXT NOT NULL,
    until_ms BIGINT NOT NULL,
    at TEXT NOT NULL
);
-- Once a database has had accounts, an empty accounts table lets nobody in.
CREATE TABLE database_flags (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
INSERT INTO database_flags (name, value) SELECT 'had_accounts', '1' WHERE EXISTS (SELECT 1 FROM accounts);
-- Each hand's own id: a hand is stored once, and after a commit of unknown outcome its id tells
-- whether it was kept.
ALTER TABLE hands ADD COLUMN hand_id TEXT;
CREATE UNIQUE INDEX hands_hand_id ON hands (hand_id);
