-- Invite codes for sign-up by invitation (tolvane-admin invite): each is used once; a used
-- code stays, naming the account it made.
CREATE TABLE invites (
    code TEXT PRIMARY KEY,
    made_at TEXT NOT NULL,
    used_by TEXT
);
