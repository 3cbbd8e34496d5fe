#pragma once

#include <QByteArray>
#include <QString>

namespace zanthe {

// The values services.ini took from the environment (${NAME}): an API key,
// a token. This is the one place that knows them, so that every text the
// program shows or writes (messages, stderr, the status bar, test.html)
// can have them replaced by "***" in one and the same way.
class Secrets final {
public:
    // The mark a secret is shown as.
    static constexpr const char* Mask = "***";

    // Remembers `value` (and its percent-encoded form, as an address may
    // carry it) as a secret; an empty value is none.
    static void remember(const QByteArray& value);
    static bool any();
    // `text` with every remembered secret replaced by Mask.
    static QByteArray masked(QByteArray text);
    static QString masked(const QString& text);
    // For tests that read files of their own: nothing is secret any more.
    static void forgetAll();

    Secrets() = delete;
};

} // namespace zanthe
