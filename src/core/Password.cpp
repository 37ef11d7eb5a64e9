#include "core/Password.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace {

const char* const kScheme = "pbkdf2-sha256";
constexpr int kIterations = 120000;
// The counts a stored hash may ask for: what this program writes, with room
// for a stronger count later. Any other count is a damaged or planted
// entry, and computing it could hold the login for minutes.
constexpr int kMinIterations = 100000;
constexpr int kMaxIterations = 1000000;
constexpr int kKeyLength = 32;

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    // One block suffices: the key is exactly one SHA-256 output long.
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt);
    mac.addData(QByteArray::fromHex("00000001"));
    QByteArray u = mac.result();
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out.left(kKeyLength);
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString HashPassword(const QString& password)
{
    QByteArray salt(16, 0);
    QRandomGenerator* rng = QRandomGenerator::system();
    for (auto& c : salt)
        c = char(rng->bounded(256));
    const QByteArray key = pbkdf2(password.toUtf8(), salt, kIterations);
    return QString("%1$%2$%3$%4").arg(kScheme).arg(kIterations).arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QString(kScheme) + '$') && stored.split('$').size() == 4;
}

bool PasswordMatches(const QString& stored, const QString& typed)
{
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!IsPasswordHash(stored))
        return stored == typed;  // a file written before passwords were hashed
    const QStringList parts = stored.split('$');
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < kMinIterations || iterations > kMaxIterations) {
        LogError("PasswordMatches", QevError(5, QString("The stored password hash asks for %1 iterations; it is refused")
                                                    .arg(parts[1].left(20))));
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    return constantTimeEquals(pbkdf2(typed.toUtf8(), salt, iterations), key);
}
