#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

platform::ui::MessageBoxChooser g_chooser;
std::wstring g_appName = L"Korvex";

struct ButtonKind {
    int id;
    QMessageBox::StandardButton qt;
};
constexpr ButtonKind kButtons[] = {
    {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
    {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
    {IDNO, QMessageBox::No},
};

QMessageBox::StandardButton ToQt(int id)
{
    for (const auto& b : kButtons)
        if (b.id == id)
            return b.qt;
    return QMessageBox::NoButton;
}

int FromQt(int qt)
{
    for (const auto& b : kButtons)
        if (b.qt == qt)
            return b.id;
    return 0;
}

QMessageBox::Icon IconOf(UINT type)
{
    switch (type & 0xF0) {
    case MB_ICONHAND:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
        return QMessageBox::Warning;
    case MB_ICONASTERISK:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The button Esc presses, or 0 when Esc does nothing.
int EscapeButton(const std::vector<int>& buttons)
{
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end())
        return IDCANCEL;
    return buttons.size() == 1 ? buttons.front() : 0;
}

int RunBox(const platform::ui::MessageBoxRequest& r, const std::vector<int>& buttons)
{
    QWidget* parent = r.owner && r.owner->GetWidget() ? r.owner->GetWidget()->window() : nullptr;
    QMessageBox box(IconOf(r.type), QString::fromStdWString(r.caption), QString::fromStdWString(r.text),
                    QMessageBox::NoButton, parent);
    for (int id : buttons)
        box.addButton(ToQt(id));
    const size_t def = std::min<size_t>((r.type >> 8) & 0xF, buttons.size() - 1);
    box.setDefaultButton(ToQt(buttons[def]));
    if (const int esc = EscapeButton(buttons))
        box.setEscapeButton(ToQt(esc));
    box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return FromQt(box.exec());
}

} // namespace

namespace platform::ui {

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & 0xF) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

void SetMessageBoxChooser(MessageBoxChooser chooser)
{
    g_chooser = std::move(chooser);
}
void SetApplicationName(const std::wstring& name)
{
    g_appName = name;
}

} // namespace platform::ui

int MessageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    const platform::ui::MessageBoxRequest request{owner, text, caption, type};
    const std::vector<int> buttons = platform::ui::MessageBoxButtons(type);
    if (!g_chooser) {
        platform::ui::EnsureApplication();
        return RunBox(request, buttons);
    }
    const int id = g_chooser(request);
    return std::find(buttons.begin(), buttons.end(), id) != buttons.end() ? id : 0;
}

int AfxMessageBox(const std::wstring& text, UINT type)
{
    platform::ui::EnsureApplication();
    return MessageBox(CWnd::FromWidget(QApplication::activeWindow()), text, g_appName, type);
}
