#include "Options/OptionResources.h"

#include <QFile>

namespace Dialog {

bool LoadOptionResources(platform::ui::ResourceFile& into, std::string* error)
{
    QFile file(QString::fromUtf8(kOptionResourcePath));
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = std::string("cannot open ") + kOptionResourcePath;
        return false;
    }
    return into.Parse(file.readAll().toStdString(), error);
}

std::wstring OptionString(unsigned id)
{
    switch (id) {
    case 93:
        return L"機能";
    case 94:
        return L"ショートカットキー";
    case 95:
        return L"<エラー: デバイスが存在しません>";
    case 96:
        return L"機能";
    case 205:
        return L"グラフ";
    case 206:
        return L"カスタマイズ";
    case 207:
        return L"拡張";
    default:
        return {};
    }
}

} // namespace Dialog
