#include "platform/ui/MessageBox.h"

#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ModalLoops.h"
#include "platform/ui/Monitor.h"
#include "platform/ui/WindowRecord.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

using namespace platform::ui;

namespace {

MessageBoxChooser g_chooser;
MessageBoxReporter g_reporter;
std::wstring g_appName = L"Korvex";

constexpr UINT kIconId = 20, kTextId = 0xFFFF;

const wchar_t* ButtonText(int id)
{
    switch (id) {
    case IDOK:
        return L"OK";
    case IDCANCEL:
        return L"キャンセル";
    case IDYES:
        return L"はい(&Y)";
    case IDNO:
        return L"いいえ(&N)";
    case IDABORT:
        return L"中止(&A)";
    case IDRETRY:
        return L"再試行(&R)";
    case IDIGNORE:
        return L"無視(&I)";
    default:
        return L"";
    }
}

// The answer when the box is closed or Esc pressed: Cancel where there is one, OK for a lone OK.
int CancelAnswer(UINT type)
{
    const std::vector<int> b = MessageBoxButtons(type);
    if (std::find(b.begin(), b.end(), IDCANCEL) != b.end())
        return IDCANCEL;
    return b.size() == 1 ? b[0] : 0;
}

// The box as text, framed the way a person pastes a box into a report.
std::string BoxText(const MessageBoxRequest& r)
{
    const std::string rule = "---------------------------\n";
    std::wstring buttons;
    for (int id : MessageBoxButtons(r.type)) {
        std::wstring label = ButtonText(id);
        std::erase(label, L'&');
        buttons += (buttons.empty() ? L"" : L"   ") + label;
    }
    const auto utf8 = [](const std::wstring& w) { return QString::fromStdWString(w).toStdString(); };
    return rule + utf8(r.caption) + "\n" + rule + utf8(r.text) + "\n" + rule + utf8(buttons) + "\n" + rule;
}

class MessageBoxDialog : public CDialog {
public:
    MessageBoxDialog(CWnd* owner, const MessageBoxRequest& request)
        : CDialog(0, owner), type(request.type), text(BoxText(request))
    {
    }
    UINT type;

protected:
    // Ctrl+C copies the box's text.
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == 'C' && GetKeyState(VK_CONTROL) < 0) {
            Copy();
            return true;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    bool OnInitDialog() override
    {
        const std::vector<int> b = MessageBoxButtons(type);
        const std::size_t def = std::min<std::size_t>((type & MB_DEFMASK) >> 8, b.size() - 1);
        SetDefID(static_cast<UINT>(b[def]));
        if (CWnd* button = GetDlgItem(static_cast<UINT>(b[def])))
            button->SetFocus();
        return false;
    }
    bool OnCommand(WPARAM w, LPARAM) override
    {
        const int id = LOWORD(w);
        const std::vector<int> b = MessageBoxButtons(type);
        if (id == IDCANCEL && std::find(b.begin(), b.end(), IDCANCEL) == b.end()) {
            if (const int answer = CancelAnswer(type))
                EndDialog(answer);
            return true;
        }
        if (std::find(b.begin(), b.end(), id) != b.end())
            EndDialog(id);
        return true;
    }
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        if (msg == WM_DRAWITEM)
            return DrawIcon(*reinterpret_cast<DRAWITEMSTRUCT*>(l)), 1;
        return CDialog::WindowProc(msg, w, l);
    }

private:
    std::string text;

    void Copy()
    {
        if (!OpenClipboard(this))
            return;
        EmptyClipboard();
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        if (void* bytes = block ? GlobalLock(block) : nullptr) {
            std::memcpy(bytes, text.c_str(), text.size() + 1);
            GlobalUnlock(block);
            if (SetClipboardData(CF_TEXT, block))
                block = nullptr;
        }
        if (block)
            GlobalFree(block);
        CloseClipboard();
    }
    void DrawIcon(DRAWITEMSTRUCT& dis) const
    {
        static constexpr struct {
            UINT icon;
            COLORREF color;
            const wchar_t* glyph;
        } kIcons[] = {{MB_ICONERROR, 0x2020D0, L"×"},
                      {MB_ICONQUESTION, 0xC06020, L"?"},
                      {MB_ICONWARNING, 0x00C0F0, L"!"},
                      {MB_ICONINFORMATION, 0xC06020, L"i"}};
        CDC& dc = *dis.hDC;
        dc.FillSolidRect(dis.rcItem, 0xF0F0F0);
        for (const auto& k : kIcons) {
            if ((type & MB_ICONMASK) != k.icon)
                continue;
            const int size = std::min(dis.rcItem.right, dis.rcItem.bottom);
            dc.FillSolidRect(RECT{0, 0, size, size}, k.color);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(k.icon == MB_ICONWARNING ? 0x000000 : 0xFFFFFF);
            CFont font;
            font.CreatePointFont(180, L"DejaVu Sans", &dc);
            CFont* old = dc.SelectObject(&font);
            dc.SetTextAlign(TA_CENTER | TA_TOP);
            dc.TextOut(size / 2, size / 8, k.glyph);
            dc.SelectObject(old);
        }
    }
};

// The end of the first line of `text` at most `width` pixels wide.
int FirstLineEnd(const QString& text, const QFont& font, int width, QTextOption::WrapMode mode)
{
    QTextOption option;
    option.setWrapMode(mode);
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    int end = static_cast<int>(text.size());
    if (QTextLine line = layout.createLine(); line.isValid()) {
        line.setLineWidth(width);
        end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    return std::max(end, 1);
}

// A character of a path or file name: printable ASCII but the space.
bool InName(QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; }

// Where the first line of `text` ends, Qt's line breaking ending it at `end`.
// Inside a name (a path, a file name) Qt breaks at any place it allows, or
// anywhere: after a leading "/", inside ".wav", leaving a scrap standing
// alone. A name breaks as a person breaks a path instead: before it where it
// fits on a line of its own, else after its last "/" within the line, else
// before its extension where the line would end inside that.
int LineEnd(const QString& text, int end, const QFont& font, int width)
{
    if (end >= text.size() || !InName(text[end - 1]) || !InName(text[end]))
        return end;
    int start = end, stop = end;
    while (start > 0 && InName(text[start - 1]))
        --start;
    while (stop < text.size() && InName(text[stop]))
        ++stop;
    if (start > 0 && QFontMetrics(font).horizontalAdvance(text.mid(start, stop - start)) <= width)
        return start;
    const int reach = FirstLineEnd(text, font, width, QTextOption::WrapAnywhere);
    if (const qsizetype slash = text.lastIndexOf(u'/', reach - 1); slash > start)
        return static_cast<int>(slash) + 1;
    const qsizetype dot = text.lastIndexOf(u'.', stop - 1);
    const qsizetype slashAfter = text.indexOf(u'/', dot);
    if (dot > start && dot < reach && reach < stop && (slashAfter < 0 || slashAfter >= stop))
        return static_cast<int>(dot);
    return reach;
}

// The text broken into lines no wider than `width` pixels: at word
// boundaries where the words fit, a name longer than a line where LineEnd
// puts it, which Qt's word wrap would leave running on past the line. The
// breaks go into the text itself, so that the static shows the lines
// measured here.
QString BreakLines(const QString& text, const QFont& font, int width)
{
    QStringList lines;
    for (const QString& paragraph : text.split(u'\n')) {
        QString rest = paragraph;
        for (;;) {
            const int end = FirstLineEnd(rest, font, width, QTextOption::WrapAtWordBoundaryOrAnywhere);
            if (end >= rest.size()) {
                lines.push_back(rest);
                break;
            }
            const int at = LineEnd(rest, end, font, width);
            lines.push_back(rest.left(at));
            rest = rest.mid(at);
        }
    }
    return lines.join(u'\n');
}

// Lays the box out in dialog units: icon, text wrapped at a width, buttons at
// the bottom right; the whole box, with `frame` round it, within `work`.
DialogTemplate MakeTemplate(const MessageBoxRequest& r, const RECT& work, const QMargins& frame)
{
    DialogTemplate t;
    t.caption = r.caption;
    t.style = WS_CAPTION | WS_SYSMENU;
    const BaseUnits base = DialogBaseUnits(t.fontFace, t.pointSize);
    const QFont font = DialogFont(t.fontFace, t.pointSize);
    const QFontMetrics fm(font);
    const bool icon = (r.type & MB_ICONMASK) != 0;
    const int textX = icon ? 36 : 7;
    const std::vector<int> buttons = MessageBoxButtons(r.type);
    const int buttonsCx = static_cast<int>(buttons.size()) * 54 - 4;
    // The client area the work area leaves, in dialog units.
    const int roomCx = (work.right - work.left - frame.left() - frame.right()) * 4 / base.x;
    const int roomCy = (work.bottom - work.top - frame.top() - frame.bottom()) * 8 / base.y;
    const int lineCx = std::max(std::min(278, roomCx - textX - 7 - 2), 8);
    const QString shown = BreakLines(QString::fromStdWString(r.text), font, lineCx * base.x / 4);
    const QRect text = fm.boundingRect(QRect(0, 0, lineCx * base.x / 4, 100000), Qt::TextWordWrap, shown);
    const int textCx = (text.width() * 4 + base.x - 1) / base.x + 2;
    // A text taller than the room is cut at the bottom: the buttons stay on the screen.
    const int textCy =
        std::min(std::max((text.height() * 8 + base.y - 1) / base.y, icon ? 20 : 8), std::max(roomCy - 35, 8));
    t.cx = std::max(textX + textCx + 7, buttonsCx + 14);
    const int buttonY = 7 + textCy + 7;
    t.cy = buttonY + 14 + 7;
    if (icon)
        t.controls.push_back(
            ControlTemplate{"Static", kIconId, 7, 7, 21, 20, L"", WS_CHILD | WS_VISIBLE | SS_OWNERDRAW});
    t.controls.push_back(ControlTemplate{"Static", kTextId, textX, 7, textCx, textCy, shown.toStdWString(),
                                         WS_CHILD | WS_VISIBLE | SS_LEFT});
    int x = t.cx - 7 - buttonsCx;
    for (int id : buttons) {
        t.controls.push_back(ControlTemplate{"Button", static_cast<UINT>(id), x, buttonY, 50, 14, ButtonText(id),
                                             WS_CHILD | WS_VISIBLE | WS_TABSTOP});
        x += 54;
    }
    return t;
}

// The work area the box opens in (its owner's monitor, else the primary) and
// the frame a window manager puts round it, known from the owner's frame.
std::pair<RECT, QMargins> RoomFor(CWnd* owner)
{
    MONITORINFO info;
    if (!GetMonitorInfo(MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY), &info))
        info.rcWork = RECT{0, 0, 100000, 100000};
    const HWND top = owner ? TopLevelOf(owner->GetSafeHwnd()) : nullptr;
    const WindowRecord* rec = top ? Lookup(top) : nullptr;
    return {info.rcWork, rec ? NormalFrameMargins(Outer(rec)) : QMargins()};
}

} // namespace

namespace platform::ui {

void SetMessageBoxChooser(MessageBoxChooser chooser) { g_chooser = std::move(chooser); }
void SetMessageBoxReporter(MessageBoxReporter reporter) { g_reporter = std::move(reporter); }
void SetApplicationName(const std::wstring& name) { g_appName = name; }

std::vector<int> MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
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

} // namespace platform::ui

int MessageBox(CWnd* owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    // A box given no caption carries the program's title, as every box does.
    const MessageBoxRequest request{owner, text, caption.empty() ? g_appName : caption, type};
    // A program that is closing asks nobody, nor whoever answers in a
    // person's place: the box answers as closed, and one that only tells returns.
    if (ModalLoopsClosing())
        return CancelAnswer(type);
    if (g_chooser) {
        const int answer = g_chooser(request);
        const std::vector<int> b = MessageBoxButtons(type);
        return std::find(b.begin(), b.end(), answer) != b.end() ? answer : CancelAnswer(type);
    }
    const auto [work, frame] = RoomFor(owner);
    const DialogTemplate t = MakeTemplate(request, work, frame);
    MessageBoxDialog box(owner, request);
    box.UseTemplate(&t);
    if (g_reporter)
        g_reporter(request);
    // A box that could not be made, or one ended from outside (the program
    // closing), answers as closed: a Yes/No box gives 0, neither answer.
    const INT_PTR r = box.DoModal();
    const std::vector<int> b = MessageBoxButtons(type);
    return std::find(b.begin(), b.end(), r) != b.end() ? static_cast<int>(r) : CancelAnswer(type);
}

int AfxMessageBox(const std::wstring& text, UINT type)
{
    EnsureApplication();
    return MessageBox(CWnd::FromWidget(QApplication::activeWindow()), text, g_appName, type);
}
