-- Credentials as salted PBKDF2-SHA256 hashes (hex), formerly only in an accounts file.
CREATE TABLE accounts (
    account TEXT PRIMARY KEY,
    iterations INTEGER NOT NULL CHECK (iterations > 0),
    salt TEXT NOT NULL,
    hash TEXT NOT NULL
);
ALTER TABLE players ADD COLUMN hands INTEGER NOT NULL DEFAULT 0;
