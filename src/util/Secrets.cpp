/*
 * Keeps one list of secrets for the whole process behind a mutex. remember() adds a value in its
 * raw and percent-encoded forms and keeps the list ordered longest first. masked() replaces each
 * secret in that order. The atomic flag lets masked() return at once, without the lock, until
 * something is remembered.
 */
#include "Secrets.h"

#include <QByteArrayList>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <algorithm>
#include <atomic>

namespace zanthe {

namespace {

struct Known {
    QMutex mutex;
    QByteArrayList values; // longest first: a secret inside another is masked with it
    // Read without the mutex, so texts are passed through unlocked while no secret exists.
    std::atomic<bool> any = false;
};

Known& known()
{
    // A function-local static is built on first use, and its construction is thread-safe in C++11.
    static Known k;
    return k;
}

} // namespace

void Secrets::remember(const QByteArray& value)
{
    if (value.isEmpty())
        return;
    Known& k = known();
    const QMutexLocker lock(&k.mutex);
    // When the value needs no encoding both forms are equal; the contains check stores it once.
    for (const QByteArray& form : {value, QUrl::toPercentEncoding(value)}) {
        if (k.values.contains(form))
            continue;
        k.values << form;
    }
    // Longest first: with abc and abcdef known, abcdef is replaced first, so no ***def is left.
    std::stable_sort(k.values.begin(), k.values.end(),
                     [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
    k.any = true;
}

bool Secrets::any()
{
    return known().any;
}

QByteArray Secrets::masked(QByteArray text)
{
    Known& k = known();
    if (!k.any || text.isEmpty())
        return text;
    const QMutexLocker lock(&k.mutex);
    for (const QByteArray& secret : std::as_const(k.values))
        text.replace(secret, Mask);
    return text;
}

QString Secrets::masked(const QString& text)
{
    if (!any() || text.isEmpty())
        return text;
    // Secrets are held as bytes, so the text is masked in its UTF-8 form.
    return QString::fromUtf8(masked(text.toUtf8()));
}

void Secrets::forgetAll()
{
    Known& k = known();
    const QMutexLocker lock(&k.mutex);
    k.values.clear();
    k.any = false;
}

} // namespace zanthe
