-- The operators' audit trail: every tolvane-admin action, who ran it (the Unix user), when
-- (ISO 8601 with its UTC offset), on which account (empty for none) and why.
CREATE TABLE admin_actions (
    at TEXT NOT NULL,
    unix_user TEXT NOT NULL,
    action TEXT NOT NULL,
    account TEXT NOT NULL,
    details TEXT NOT NULL
);
CREATE INDEX admin_actions_at ON admin_actions (at);
