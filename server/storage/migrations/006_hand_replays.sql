-- Each finished hand as a hand file (wire/HandFile.h: what a watcher saw and every seat's dealt
-- cards), for replays. id is the hand file's hand id; at_ms the hand's start in milliseconds
-- since 1970 UTC, which the retention rule (--keep-hands-days) deletes by. Seats 1..4 in seat
-- order, a bot's account is its robot name. A voided hand is never kept.
CREATE TABLE hand_replays (
    id BIGINT PRIMARY KEY,
    at_ms BIGINT NOT NULL,
    server_id TEXT NOT NULL,
    account_1 TEXT NOT NULL,
    account_2 TEXT NOT NULL,
    account_3 TEXT NOT NULL,
    account_4 TEXT NOT NULL,
    data BYTEA NOT NULL
);
CREATE INDEX hand_replays_at ON hand_replays (at_ms);
CREATE INDEX hand_replays_account_1 ON hand_replays (account_1, at_ms);
CREATE INDEX hand_replays_account_2 ON hand_replays (account_2, at_ms);
CREATE INDEX hand_replays_account_3 ON hand_replays (account_3, at_ms);
CREATE INDEX hand_replays_account_4 ON hand_replays (account_4, at_ms);
