/*
 * Turns a file request into a modal QFileDialog and hands back the chosen path. Run builds the
 * name filters by separate rules for opening and saving, queues a placement step, then executes
 * the dialog. On cancel the path is left empty and the result is false.
 */
#include "platform/qt/qt_file_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <QTimer>

#include "platform/file_dialogs.h"
#include "platform/qt/qt_placement.h"

namespace platform::qt {
namespace {

// The name filter of a file type (the program's own types by extension).
QString FilterOf(const std::string& type) {
    if (type == "KECD") return QStringLiteral("Kelvo C documents (*.kec *.KEC)");
    if (type == "TEXT") return QStringLiteral("Text files (*.txt *.xyz *.csv *.tsv *.dem *.dxf *.asc)");
    return QString();
}

class QtFileDialogs : public FileDialogService {
public:
    bool Run(const FileDialogRequest& r, std::string& path) override {
        QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(r.title));
        QStringList filters;
        if (r.kind == FileDialogRequest::Kind::Open) {
            dialog.setAcceptMode(QFileDialog::AcceptOpen);
            dialog.setFileMode(QFileDialog::ExistingFile);
            for (const auto& t : r.types)
                if (QString f = FilterOf(t); !f.isEmpty()) filters << f;
            if (!r.extensions.empty()) {
                // Each letter in either case: "*.[dD][xX][fF]".
                QStringList patterns;
                for (const auto& e : r.extensions) {
                    // Only the star is added here, so an extension has to bring its own dot, which
                    // isn't a letter and is copied as it is.
                    QString p = QStringLiteral("*");
                    for (QChar c : QString::fromStdString(e))
                        p += c.isLetter() ? QStringLiteral("[%1%2]").arg(c.toLower()).arg(c.toUpper()) : QString(c);
                    patterns << p;
                }
                filters << QString::fromStdString(r.title) + QStringLiteral(" (") + patterns.join(' ') + ')';
            } else if (r.flags & kAllReadableFiles || filters.isEmpty()) {
                // Also the fallback when no requested type has a filter, so that the list is not
                // left empty.
                filters << QStringLiteral("All files (*)");
            }
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            // The suggested name's extension first: a filter without it would
            // make the dialog change the suggested name.
            const QString name = QString::fromStdString(r.defaultName);
            const QString f = FilterOf(r.type);
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            // "Plot.svg" has its dot at 4 and gives "*.svg"; a name without a dot, or with one at
            // its very end, gives no pattern.
            const QString pattern = dot >= 0 && dot + 1 < name.size() ? QStringLiteral("*") + name.mid(dot) : QString();
            // The space or bracket after the pattern makes it match a whole entry: "*.tx" isn't
            // found inside "*.txt". With "a.kec" the type's own filter already matches and nothing
            // is added.
            if (!pattern.isEmpty() && !f.contains(pattern + QLatin1Char(' ')) && !f.contains(pattern + QLatin1Char(')')))
                filters << QStringLiteral("%1 files (%2)").arg(name.mid(dot + 1).toUpper(), pattern);
            if (!f.isEmpty()) filters << f;
            if (r.type == "KECD") dialog.setDefaultSuffix(QStringLiteral("kec"));
            dialog.setNameFilters(filters);
            dialog.selectFile(name);
        }
        if (r.kind == FileDialogRequest::Kind::Open) dialog.setNameFilters(filters);
        path.clear();
        // The call waits for the event loop that exec starts, when the dialog is already shown.
        // With the dialog as its context, the timer is dropped if the dialog goes first.
        QTimer::singleShot(0, &dialog, [&dialog] { KeepFrameOnScreen(&dialog); });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = dialog.selectedFiles().first().toStdString();
        return true;
    }
};

}  // namespace

void InstallFileDialogs() {
    static QtFileDialogs dialogs;
    SetFileDialogService(&dialogs);
}

}  // namespace platform::qt
