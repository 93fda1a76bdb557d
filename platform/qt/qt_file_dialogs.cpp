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
            if (r.flags & kAllReadableFiles || filters.isEmpty())
                filters << QStringLiteral("All files (*)");
        } else {
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            if (QString f = FilterOf(r.type); !f.isEmpty()) filters << f;
            if (r.type == "KECD") dialog.setDefaultSuffix(QStringLiteral("kec"));
            dialog.selectFile(QString::fromStdString(r.defaultName));
        }
        dialog.setNameFilters(filters);
        path.clear();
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
