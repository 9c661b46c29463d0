#include "res/AnalyserResources.h"

#include <QDir>
#include <QStringList>

namespace Resources {

bool LoadResourceFolder(const std::string& folder, platform::ui::ResourceFile& out, std::string* error)
{
    const QDir dir(QString::fromStdString(folder));
    const QStringList files = dir.entryList(QStringList{QStringLiteral("*.krc")}, QDir::Files, QDir::Name);
    if (files.isEmpty()) {
        if (error)
            *error = folder + ": no resource files";
        return false;
    }
    for (const QString& name : files)
        if (!out.Load(dir.filePath(name).toStdString(), error))
            return false;
    return true;
}

bool LoadAnalyserResources(platform::ui::ResourceFile& out, std::string* error)
{
    return LoadResourceFolder(kAnalyserResourceFolder, out, error);
}

} // namespace Resources
