-- Players and their standing. Coins and score points never go below zero.
CREATE TABLE schema_version (
    version INTEGER NOT NULL
);
INSERT INTO schema_version (version) VALUES (0);
CREATE TABLE players (
    account TEXT PRIMARY KEY,
    nickname TEXT NOT NULL,
    avatar TEXT NOT NULL,
    sex INTEGER NOT NULL,
    region TEXT NOT NULL,
    title TEXT NOT NULL,
    coins BIGINT NOT NULL CHECK (coins >= 0),
    score_points BIGINT NOT NULL DEFAULT 0 CHECK (score_points >= 0),
    credit BIGINT NOT NULL DEFAULT 100,
    logins INTEGER NOT NULL DEFAULT 0,
    drops INTEGER NOT NULL DEFAULT 0,
    wins INTEGER NOT NULL DEFAULT 0,
    losses INTEGER NOT NULL DEFAULT 0
);
