#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace zanthe {

// What the program asks of an open or save file chooser.
struct FileRequest {
    enum class Mode { Open, Save };
    Mode mode = Mode::Open;
    QString title;
    QString filter;    // entries joined by ";;", e.g. "Text files (*.txt)"
    QString directory; // folder to open in; empty: the chooser's own choice
    QString fileName;  // name filled in (save)
    // The entry of `filter` shown first; the one chosen once the user has
    // answered.
    QString selectedFilter;
    // Save: the name to show once the user picks another entry of `filter`,
    // given the name shown and that entry; empty: the name stays.
    std::function<QString(const QString& name, const QString& filter)> nameForFilter;
};

// The chosen file's full name, or an empty text when the user cancelled.
// Open: only an existing file can be chosen. Save: any name, no question
// before an existing file is replaced.
QString chooseFile(QWidget* parent, FileRequest& request);

// Tests answer the choosers through this hook (which may set the request's
// selectedFilter); an empty hook restores the real chooser.
using FileChooserHook = std::function<QString(FileRequest&)>;
void setFileChooserHook(FileChooserHook hook);

} // namespace zanthe
