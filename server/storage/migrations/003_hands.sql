-- The audit trail: one row per finished hand (what each seat won or paid, and the house's tax)
-- and per voided hand (void_reason says why; its points and coins are zero). Seats 1..4 in
-- seat order; a bot's account is its robot name. Times are ISO 8601 with their UTC offset.
CREATE TABLE hands (
    at TEXT NOT NULL,
    server_id TEXT NOT NULL,
    table_id INTEGER NOT NULL,
    hand INTEGER NOT NULL,
    account_1 TEXT NOT NULL,
    account_2 TEXT NOT NULL,
    account_3 TEXT NOT NULL,
    account_4 TEXT NOT NULL,
    points_1 BIGINT NOT NULL,
    points_2 BIGINT NOT NULL,
    points_3 BIGINT NOT NULL,
    points_4 BIGINT NOT NULL,
    coins_1 BIGINT NOT NULL,
    coins_2 BIGINT NOT NULL,
    coins_3 BIGINT NOT NULL,
    coins_4 BIGINT NOT NULL,
    tax BIGINT NOT NULL,
    void_reason TEXT
);
CREATE INDEX hands_at ON hands (at);
