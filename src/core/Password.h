#pragma once
#include <QString>

// Login passwords are kept as salted PBKDF2-SHA256 hashes in the form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString HashPassword(const QString& password);
bool IsPasswordHash(const QString& stored);
// True when `typed` matches what is stored. An empty stored text means no
// password is set: only an empty password matches it.
bool PasswordMatches(const QString& stored, const QString& typed);
