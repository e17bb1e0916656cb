#include "QtTexts.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt's catalogue, which holds the file types of the dialog's list under the
// dialog's own name, where Qt 6 asks for them under the icon provider's.
class TQtCatalogue : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override
    {
        const QString text = QTranslator::translate(context, source, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            return QTranslator::translate("QFileDialog", source, disambiguation, n);
        return text;
    }
};

// The file model's columns of sizes and dates, written in the application's
// locale.
class TFileListInLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const QVariant shown = QIdentityProxyModel::data(index, role);
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || shown.toString().isEmpty())
            return shown;
        const QModelIndex source = mapToSource(index);
        if (index.column() == kSize)
            return QLocale().formattedDataSize(files->size(source));
        if (index.column() == kDate)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        return shown;
    }

private:
    static constexpr int kSize = 1;  // the model's columns: name, size, type, date
    static constexpr int kDate = 3;
};

}  // namespace

void InstallQtTexts()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto* catalogue = new TQtCatalogue(QCoreApplication::instance());
    if (catalogue->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(catalogue);
    else
        delete catalogue;
}

void ShowFileListInLocale(QFileDialog* dialog)
{
    dialog->setProxyModel(new TFileListInLocale(dialog));
}
