-- The settings row of a new installation: Simplified Chinese, COM1 at
-- 115200 baud, model QEV2000 (48 keys), firmware 320, no login password.
INSERT INTO info (lang, port, rate, oem, qevtype, keyboard, ver, passwd)
VALUES (1, 1, 115200, 0, '2000', 1, 320, '');

-- The manager password that an empty parameter table starts from.
INSERT INTO settings (name, value) VALUES ('DefaultManagerPwd', '470213');
