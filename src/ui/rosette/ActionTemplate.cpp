#include "ui/rosette/ActionTemplate.h"

#include "core/Paths.h"
#include "platform/UserFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace quorvane {

const QList<ActionTemplate>& ActionTemplate::all()
{
    static const QList<ActionTemplate> templates = fromUserFolders();
    return templates;
}

QList<ActionTemplate> ActionTemplate::fromUserFolders()
{
    // A folder the desktop turned off is offered as a folder of the home folder named after the
    // category, as the desktop names it by default.
    const auto folder = [](QStandardPaths::StandardLocation location, FileCategory category) {
        return platform::userFolder(location).value_or(
            appendingComponent(QDir::homePath(), category.localizedName()));
    };
    const Path pictures = folder(QStandardPaths::PicturesLocation, FileCategory::images);
    const Path videos = folder(QStandardPaths::MoviesLocation, FileCategory::videos);
    const Path documents = folder(QStandardPaths::DocumentsLocation, FileCategory::documents);
    const auto withCategory = [](FileCategory category) {
        FileFilter filter;
        filter.categories.insert(category);
        return filter;
    };
    const QString screenshots = QCoreApplication::translate("ActionTemplate", "Captures d'écran");
    const QString invoices = QCoreApplication::translate("ActionTemplate", "Factures");
    FileFilter invoiceFilter;
    //: Mot cherché dans le nom des factures, en minuscules
    invoiceFilter.nameContains = QCoreApplication::translate("ActionTemplate", "facture");
    return QList<ActionTemplate>{
        {screenshots, withCategory(FileCategory::screenshots), appendingComponent(pictures, screenshots),
         QStringLiteral("camera.viewfinder")},
        {QCoreApplication::translate("ActionTemplate", "Photos"), withCategory(FileCategory::images),
         pictures, QStringLiteral("photo")},
        {QCoreApplication::translate("ActionTemplate", "Vidéos"), withCategory(FileCategory::videos), videos,
         QStringLiteral("film")},
        {QCoreApplication::translate("ActionTemplate", "Documents"), withCategory(FileCategory::documents),
         documents, QStringLiteral("doc.text")},
        {invoices, invoiceFilter, appendingComponent(documents, invoices), QStringLiteral("banknote")},
    };
}

QString ActionTemplate::detail() const
{
    // Linux file managers show a folder under its own name (the XDG folders carry the user's language).
    const QString folder = lastComponent(destination);
    if (!filter.nameContains.isEmpty())
        return QCoreApplication::translate("ActionTemplate", "« %1 » dans le nom, vers %2")
            .arg(filter.nameContains, folder);
    return QCoreApplication::translate("ActionTemplate", "Vers %1").arg(folder);
}

ActionDraft ActionTemplate::draft() const
{
    return ActionDraft::make(name, filter, destination, PetalIcon::symbol(symbol));
}

} // namespace quorvane
