-- First schema of the exam server. Runs on SQLite and PostgreSQL alike; {{ID}} becomes each one's
-- auto-numbered primary key. Times are seconds since the epoch, UTC.

-- Accounts. level is one letter: "T", "W" and "S" author exams, "X" waits for a teacher's approval.
CREATE TABLE users (
    user_id TEXT PRIMARY KEY,
    password_hash TEXT NOT NULL,
    level TEXT NOT NULL,
    name TEXT NOT NULL,
    school TEXT NOT NULL,
    class_name TEXT NOT NULL,
    academy TEXT NOT NULL,
    group_id TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX users_by_group ON users (group_id, level);

-- Signed-in sessions. Only a hash of the cookie is kept, so a copy of the database opens no session.
CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users (user_id) ON DELETE CASCADE,
    created_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_by_expiry ON sessions (expires_at);

-- The catalogue. The package file lives in the data folder as packages/<id>-<revision>.qtz, where
-- each upload draws a new random revision; 0 means no file is in place yet, so the entry is not listed.
CREATE TABLE packages (
    id {{ID}},
    guid TEXT NOT NULL UNIQUE,
    group_id TEXT NOT NULL,
    uploader TEXT NOT NULL,
    title TEXT NOT NULL,
    subject TEXT NOT NULL,
    grade TEXT NOT NULL,
    revision BIGINT NOT NULL,
    size BIGINT NOT NULL,
    uploaded_at BIGINT NOT NULL
);
CREATE INDEX packages_by_group ON packages (group_id, uploaded_at);

-- Score records as the client posts them; (user_id, guid) makes a retried post land once.
CREATE TABLE score_records (
    id {{ID}},
    user_id TEXT NOT NULL REFERENCES users (user_id),
    guid TEXT NOT NULL,
    exam_guid TEXT NOT NULL,
    title TEXT NOT NULL,
    subject TEXT NOT NULL,
    academy TEXT NOT NULL,
    avrg INTEGER NOT NULL,
    qtotal INTEGER NOT NULL,
    ca INTEGER NOT NULL,
    na INTEGER NOT NULL,
    choice_count INTEGER NOT NULL,
    started_at TEXT NOT NULL,
    ended_at TEXT NOT NULL,
    received_at BIGINT NOT NULL,
    UNIQUE (user_id, guid)
);
CREATE INDEX score_records_by_exam ON score_records (exam_guid, user_id);

CREATE TABLE score_answers (
    record_id BIGINT NOT NULL REFERENCES score_records (id) ON DELETE CASCADE,
    question_no INTEGER NOT NULL,
    type_code TEXT NOT NULL,
    answer TEXT NOT NULL,
    answer_key TEXT NOT NULL,
    mark TEXT NOT NULL,
    PRIMARY KEY (record_id, question_no)
);

-- The category and grade lists of the authoring window. Rows of group '' are the defaults for a
-- group that has no list of its own.
CREATE TABLE list_items (
    list_name TEXT NOT NULL,
    group_id TEXT NOT NULL,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    PRIMARY KEY (list_name, group_id, position)
);
INSERT INTO list_items (list_name, group_id, position, name) VALUES
    ('grade', '', 1, '수능'), ('grade', '', 2, '고3'), ('grade', '', 3, '고2'), ('grade', '', 4, '고1'),
    ('grade', '', 5, '중3'), ('grade', '', 6, '중2'), ('grade', '', 7, '중1'), ('grade', '', 8, '초6'),
    ('grade', '', 9, '초5'), ('grade', '', 10, '초4'), ('grade', '', 11, '초3');
INSERT INTO list_items (list_name, group_id, position, name) VALUES
    ('category', '', 1, '국어'), ('category', '', 2, '영어'), ('category', '', 3, '수학'),
    ('category', '', 4, '사회'), ('category', '', 5, '과학'), ('category', '', 6, '한국사'),
    ('category', '', 7, '기타');
