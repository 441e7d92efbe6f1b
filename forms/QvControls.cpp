/*
 * Builds a form's controls from its XML description. Build finds body/dialog under the document
 * root, and CreateControls hands each child element, by tag, to one Create method. Each creator
 * makes its widget with the form as parent, sets its geometry and registers it through Place, then
 * applies font, value, style bits and hidden state, and hooks its signals to the form through
 * ControlNotifier. Grid column editors named by "hidden_wnd" are collected in m_columnEditors
 * while tables are made and attached only after the whole element list exists. The two static cell
 * callbacks move text between a grid cell and its editor widget.
 */
#include "QvControls.h"

#include "ControlNotifier.h"
#include "ControlText.h"
#include "D_T1.h"
#include "DropListBox.h"
#include "FormBrowse.h"
#include "FormTexts.h"
#include "LocaleDateTime.h"
#include "QvChart.h"
#include "QvGuiView.h"
#include "QvPicture.h"
#include "TextBoxInput.h"
#include "WindowStyles.h"
#include "grid/ListCtrlEx.h"
#include "text/ColorRectText.h"
#include "files/IniIndex.h"
#include "files/ModuleFolder.h"
#include "files/ScrambledIniText.h"
#include "text/TextScramble.h"
#include "text/TextSplit.h"
#include "widgets/ButtonST.h"
#include "widgets/FileEditCtrl.h"
#include "widgets/QvButton.h"
#include "widgets/QvStatic.h"
#include "widgets/QvTabCtrl.h"
#include "widgets/ShadeButtonST.h"
#include "widgets/WidgetImages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextOption>
#include <QTreeWidget>

#include <functional>
#include <vector>

namespace {

// The key passed to UnscrambleText for the connection string stored in the ini file.
constexpr int ScrambleKey = 1;
// Size of the fallback font, turned into pixels by CreateSizedFont (9 × 4 / 3 = 12 px).
constexpr int DefaultPointSize = 9;
// The background of the paging arrows and of button image files.
constexpr COLORREF ArrowTransparent = 0xF8F8F8;

QString Text(const CXmlNode& element, const char* name)
{
    return element.GetAttribute(QString::fromLatin1(name));
}

// Absent or unreadable attributes come back as 0, the fallback given to GetAttributeInt, and the
// creators treat 0 as "not set".
int Number(const CXmlNode& element, const char* name)
{
    return element.GetAttributeInt(QString::fromLatin1(name), 0);
}

// Edits, lists and date controls hide above 0 and come to the top with 2;
// everything else hides for any non-zero value.
void ApplyHidden(QWidget* control, int hidden, bool editKind)
{
    // Traced: hidden 1 hides every kind; 2 hides an edit kind and raises it, so it sits above its
    // siblings once shown; -1 leaves an edit kind visible but hides any other kind.
    if (editKind) {
        if (hidden > 0)
            control->hide();
        if (hidden == 2)
            control->raise();
    } else if (hidden != 0) {
        control->hide();
    }
}

// The edit-style bits of a one-line box (password, digits only, case,
// alignment and read-only) and the limit of what the user types into it.
void ApplyEditStyle(QLineEdit* edit, int style, int maxLength)
{
    if (style & WindowStyle::EditPassword)
        edit->setEchoMode(QLineEdit::Password);
    // A validator is installed only for a length limit or a character rule, so a plain box with
    // maxlen 0 accepts any text.
    if (maxLength > 0 || (style & (WindowStyle::EditNumber | WindowStyle::EditUpperCase | WindowStyle::EditLowerCase)))
        edit->setValidator(new CTextBoxValidator(style, maxLength, edit));
    // Centre wins when both the centre and right bits are set, and every case keeps vertical
    // centring.
    edit->setAlignment((style & WindowStyle::EditCenter)  ? Qt::AlignHCenter | Qt::AlignVCenter
                       : (style & WindowStyle::EditRight) ? Qt::AlignRight | Qt::AlignVCenter
                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    if (style & WindowStyle::EditReadOnly)
        edit->setReadOnly(true);
}

QPushButton* NewPushButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    // Enter is the form's to handle, never a default button's.
    button->setAutoDefault(false);
    return button;
}

// A standard button window of the button style's type.
QWidget* NewStyledButton(int style, const QString& text, QWidget* parent)
{
    // Only the type bits choose the widget. Any type not listed here falls through to a plain push
    // button with auto-default off.
    switch (style & WindowStyle::ButtonTypeMask) {
    case WindowStyle::ButtonCheckBox:
    case WindowStyle::ButtonAutoCheckBox:
        return new QCheckBox(text, parent);
    case WindowStyle::Button3State:
    case WindowStyle::ButtonAuto3State: {
        auto* box = new QCheckBox(text, parent);
        box->setTristate(true);
        return box;
    }
    case WindowStyle::ButtonRadio:
    case WindowStyle::ButtonAutoRadio:
        return new QRadioButton(text, parent);
    case WindowStyle::ButtonGroupBox:
        return new QGroupBox(text, parent);
    default:
        return NewPushButton(text, parent);
    }
}

// The owner-drawn button of "style" below 1: shaded when "maxlen" is set,
// with "img" (a paging arrow or an image file) and the colours of "color"
// and "shade".
CButtonST* NewOwnerDrawnButton(int style, const CXmlNode& element, QWidget* parent)
{
    // "maxlen" is reused here: 0 gives a plain button, 2 a filled shade, and any other non-zero
    // value an outline shade.
    const int maxLength = Number(element, "maxlen");
    const QString image = Text(element, "img");
    const QString colour = Text(element, "color");
    const QString shade = Text(element, "shade");
    CButtonST* button = nullptr;
    if (maxLength != 0) {
        auto* shaded = new CShadeButtonST(parent);
        shaded->SetShadeKind(maxLength == 2 ? CShadeButtonST::ShadeKind::Filled : CShadeButtonST::ShadeKind::Outline);
        button = shaded;
    } else {
        button = new CButtonST(parent);
    }
    button->setText(Text(element, "value"));
    button->setAutoDefault(false);
    // The description's style reaches the button with a fixed set of extra bits ORed in.
    button->PreSubclassWindow(unsigned(style | 0x50010000));
    button->SetTooltipText(Text(element, "desp"), true);
    // Images apply only to plain buttons, so a shaded button ignores "img".
    if (maxLength == 0 && !image.isEmpty()) {
        static const QHash<QString, int> arrows = {{QStringLiteral("1"), IDB_PAGE_FIRST},
                                                   {QStringLiteral("2"), IDB_PAGE_PREVIOUS},
                                                   {QStringLiteral("3"), IDB_PAGE_NEXT},
                                                   {QStringLiteral("4"), IDB_PAGE_LAST}};
        // "img" values "1" to "4" pick a built-in paging arrow. Any other text is a file: a name
        // starting with "http" is used as it stands, and anything else is taken relative to the
        // module folder.
        if (arrows.contains(image)) {
            button->SetBitmapIds(arrows.value(image), ArrowTransparent, 0, 0);
        } else {
            const QString path = image.startsWith(QStringLiteral("http")) ? image : GetModuleFolder() + image;
            button->SetBitmapFile(path, ArrowTransparent, CButtonST::ST_ALIGN_HORIZ);
        }
        button->SetTransparent(true, false);
    }
    // Default foreground colours for the FOCUS and IN states, which the element's own colours may
    // replace below.
    button->SetColor(CButtonST::BTNST_COLOR_FG_FOCUS, MakeColorRef(0, 0, 128));
    button->SetColor(CButtonST::BTNST_COLOR_FG_IN, MakeColorRef(0, 128, 0));
    if (!colour.isEmpty())
        button->SetColor(CButtonST::BTNST_COLOR_FG_OUT, ParseRgbText(colour));
    // "shade" chooses the background. Empty keeps the button transparent. "1" fills with the
    // "color" colour and sets the text to 0 (black), or changes nothing when there is no colour.
    // Any other value is parsed as the fill, and "color", when given, then becomes the text colour
    // in all three states.
    if (shade.isEmpty()) {
        button->SetTransparent(true, false);
    } else if (shade == u"1") {
        if (!colour.isEmpty()) {
            const COLORREF fill = ParseRgbText(colour);
            button->SetColor(CButtonST::BTNST_COLOR_BK_IN, fill);
            button->SetColor(CButtonST::BTNST_COLOR_BK_OUT, fill);
            button->SetColor(CButtonST::BTNST_COLOR_FG_IN, 0);
            button->SetColor(CButtonST::BTNST_COLOR_FG_OUT, 0);
            button->SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, fill);
        }
    } else {
        const COLORREF fill = ParseRgbText(shade);
        button->SetColor(CButtonST::BTNST_COLOR_BK_IN, fill);
        button->SetColor(CButtonST::BTNST_COLOR_BK_OUT, fill);
        if (!colour.isEmpty()) {
            const COLORREF text = ParseRgbText(colour);
            button->SetColor(CButtonST::BTNST_COLOR_FG_IN, text);
            button->SetColor(CButtonST::BTNST_COLOR_FG_OUT, text);
            button->SetColor(CButtonST::BTNST_COLOR_FG_FOCUS, text);
        }
        button->SetColor(CButtonST::BTNST_COLOR_BK_FOCUS, fill);
    }
    button->SetFlatFocus(true, true);
    return button;
}

} // namespace

QvControls::QvControls()
{
    // The application font is the default. Only when its family is empty is a 9-point font of
    // FormTexts::DefaultFace built instead.
    m_defaultFont = QApplication::font();
    m_strDefaultFace = m_defaultFont.family();
    if (m_strDefaultFace.isEmpty())
        m_defaultFont = CreateSizedFont(DefaultPointSize, FormTexts::DefaultFace);
    // The connection string is stored scrambled in the ini file and is unscrambled with
    // ScrambleKey before m_db receives it.
    const QString stored
        = ReadScrambledIniString(FormTexts::IniFile, FormTexts::IniServerSection, FormTexts::IniConnectionKey);
    m_db.SetConnectString(UnscrambleText(stored, ScrambleKey));
}

std::unique_ptr<IFormBuilder> QvControls::NewForForm() const
{
    // Each form gets a new builder with its own font and database object, so the constructor's ini
    // read runs again for each form.
    return std::make_unique<QvControls>();
}

QFont QvControls::CreateSizedFont(int size, const QString& face) const
{
    QFont font(face.isEmpty() ? m_strDefaultFace : face);
    // Size × 4 / 3 with integer division: 9 gives 12 px and 10 gives 13 px. A size of 0 or below
    // is clamped to 1 px. The weight is always forced to normal.
    font.setPixelSize(qMax(1, size * 4 / 3));
    font.setWeight(QFont::Normal);
    return font;
}

std::optional<QFont> QvControls::CreateFontFromSpec(const QString& spec) const
{
    if (spec.isEmpty())
        return std::nullopt;
    // Traced: "10,Face" gives 13 px in Face, and "10" gives 13 px in the default face. "10,Face,x"
    // has three parts, so it keeps size 10 but uses the default face.
    QStringList parts;
    SplitString(spec, QStringLiteral(","), parts);
    // Three parts or more have no size of this format; the face falls back.
    const QString face = parts.size() == 2 ? parts[1] : QString();
    return CreateSizedFont(TextToInt(parts[0]), face);
}

void QvControls::Build(D_T1& form)
{
    // A form without a document, or whose root id is "-1", gets no controls. The placeholder
    // description set in CreateEditButton has exactly such a root.
    const CXmlNode root = form.m_pDoc ? CXmlNode(form.m_pDoc->GetRoot()) : CXmlNode();
    if (root.IsNull() || root.GetAttribute(QStringLiteral("id")) == u"-1")
        return;
    // Controls are read only from the dialog under body under the root. Other elements in the
    // document are not looked at.
    const CXmlNode body = root.GetChild(QStringLiteral("body"), true);
    const CXmlNode dialog = body.GetChild(QStringLiteral("dialog"), true);
    CreateControls(dialog.GetChildren(), form);
}

void QvControls::CreateControls(const CXmlNodes& elements, D_T1& form)
{
    using Creator = void (QvControls::*)(D_T1&, const CXmlNode&);
    // The tag-to-creator table is built once. Tags compare exactly and case-sensitively, so
    // "Button" matches nothing and is skipped.
    static const QList<QPair<QString, Creator>> creators = {
        {QStringLiteral("textbox"), &QvControls::CreateTextBox},
        {QStringLiteral("button"), &QvControls::CreateButton},
        {QStringLiteral("static"), &QvControls::CreateStatic},
        {QStringLiteral("pic"), &QvControls::CreatePicture},
        {QStringLiteral("gui"), &QvControls::CreateGuiView},
        {QStringLiteral("editbutton"), &QvControls::CreateEditButton},
        {QStringLiteral("table"), &QvControls::CreateTable},
        {QStringLiteral("droplist"), &QvControls::CreateDropList},
        {QStringLiteral("datectrl"), &QvControls::CreateDateCtrl},
        {QStringLiteral("panel"), &QvControls::CreatePanel},
        {QStringLiteral("tree"), &QvControls::CreateTree},
        {QStringLiteral("treelist"), &QvControls::CreateTreeList},
        {QStringLiteral("qvbutton"), &QvControls::CreateQvButton},
    };
    // Elements are created in document order, which is also the order in which they register with
    // the form.
    for (int i = 0; i < elements.GetCount(); ++i) {
        const CXmlNode element = elements[i];
        const QString tag = element.GetName();
        for (const auto& [name, creator] : creators) {
            if (tag == name) {
                (this->*creator)(form, element);
                break;
            }
        }
    }
    // The column editors are looked up once every control is there: a
    // column may name an editor the description gives after its table.
    // Looked up at the table, such a column had no editor, and a new row's
    // first cell (addrow) opened none, leaving the keys to the button.
    for (const ColumnEditor& editor : std::exchange(m_columnEditors, {})) {
        // Through its QPointer, an entry whose grid was destroyed in the meantime is skipped. The
        // editor window is found by its description id plus D_T1::ControlIdBase.
        if (editor.grid)
            editor.grid->SetColumnEditor(editor.column, &QvControls::ShowCellInEditor, &QvControls::StoreEditorInCell,
                                         form.GetDlgItem(editor.editorId + D_T1::ControlIdBase));
    }
}

void QvControls::Place(D_T1& form, QWidget* control, const CXmlNode& element) const
{
    // A reversed rectangle, with right left of left or bottom above top, gives a zero size instead
    // of a negative one.
    const RectLTRB pos = ParseRectText(Text(element, "pos"));
    control->setGeometry(pos.left, pos.top, qMax(0, pos.width()), qMax(0, pos.height()));
    // Registration follows the geometry and uses the raw "id" and the element's tag. The window
    // ids that the hooks send come from this registration.
    form.AddControl(Number(element, "id"), element.GetName(), control, element);
}

void QvControls::ApplyFont(QWidget* control, const CXmlNode& element) const
{
    const std::optional<QFont> font = CreateFontFromSpec(Text(element, "font"));
    control->setFont(font ? *font : m_defaultFont);
}

void QvControls::CreateStatic(D_T1& form, const CXmlNode& element)
{
    const int style = Number(element, "style");
    auto* label = new CQvStatic(&form);
    Place(form, label, element);
    ApplyFont(label, element);
    Qt::Alignment alignment = Qt::AlignTop;
    // The horizontal alignment comes from the static type: centre, right, or otherwise left. It is
    // top-aligned unless StaticCenterImage is set, which keeps the horizontal part and centres
    // vertically.
    const int type = style & WindowStyle::StaticTypeMask;
    alignment |= type == WindowStyle::StaticCenter ? Qt::AlignHCenter
                 : type == WindowStyle::StaticRight ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    if (style & WindowStyle::StaticCenterImage)
        alignment = (alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    label->setAlignment(alignment);
    // Only types whose value is not above StaticRight wrap words. Every other static type stays on
    // one line.
    label->setWordWrap(type <= WindowStyle::StaticRight);
    const QString colour = Text(element, "color");
    if (!colour.isEmpty())
        label->SetTextColor(ParseRgbText(colour));
    const QString value = Text(element, "value");
    // The form expands placeholders once, at creation. An empty value leaves the label's text
    // unset.
    if (!value.isEmpty())
        label->setText(form.ExpandPlaceholders(value));
    ApplyHidden(label, Number(element, "hidden"), false);
}

void QvControls::CreateQvButton(D_T1& form, const CXmlNode& element)
{
    auto* button = new CQvButton(&form);
    button->setAutoDefault(false);
    Place(form, button, element);
    ApplyFont(button, element);
    const QString value = Text(element, "value");
    if (!value.isEmpty())
        button->setText(form.ExpandPlaceholders(value));
    ApplyHidden(button, Number(element, "hidden"), false);
    // The hook runs after Place because the window id it reports comes from the form's
    // registration.
    ControlNotifier::HookButton(form, form.GetDlgCtrlID(button), button);
}

void QvControls::CreatePicture(D_T1& form, const CXmlNode& element)
{
    auto* picture = new QvPicture(&form);
    // A picture's value becomes its window title, not text shown in it.
    picture->setWindowTitle(Text(element, "value"));
    Place(form, picture, element);
    ApplyHidden(picture, Number(element, "hidden"), false);
}

void QvControls::CreateGuiView(D_T1& form, const CXmlNode& element)
{
    auto* view = new QvGuiView(Text(element, "value"), &form);
    Place(form, view, element);
    ApplyHidden(view, Number(element, "hidden"), false);
}

void QvControls::CreateButton(D_T1& form, const CXmlNode& element)
{
    const QString value = Text(element, "value");
    const int hidden = Number(element, "hidden");
    const bool disabled = Number(element, "disabled") == 1;
    // With "popup" 1, no button is made and "style" is ignored. A link label is made instead, and
    // activating a link in its text raises Clicked to the form with the label's window id.
    if (Number(element, "popup") == 1) {
        auto* link = new QLabel(value, &form);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        link->setEnabled(!disabled);
        Place(form, link, element);
        ApplyHidden(link, hidden, false);
        ApplyFont(link, element);
        const int windowId = form.GetDlgCtrlID(link);
        QObject::connect(link, &QLabel::linkActivated, &form,
                         [&form, windowId] { form.Notify(windowId, FormNotify::Clicked); });
        return;
    }
    const int style = Number(element, "style");
    // A style of 1 or more picks a standard widget by its type bits. A style of 0 or below gives
    // the owner-drawn button, configured from the element's other attributes.
    QWidget* button = style >= 1 ? NewStyledButton(style, value, &form) : NewOwnerDrawnButton(style, element, &form);
    Place(form, button, element);
    button->setEnabled(!disabled);
    ApplyHidden(button, hidden, false);
    ApplyFont(button, element);
    // The owner-drawn button makes a double click two clicks: two CLICK runs, no DCLICK.
    if (auto* ownerDrawn = qobject_cast<CButtonST*>(button))
        ControlNotifier::HookClicks(form, form.GetDlgCtrlID(button), ownerDrawn);
    else if (auto* clickable = qobject_cast<QAbstractButton*>(button))
        ControlNotifier::HookButton(form, form.GetDlgCtrlID(button), clickable);
}

void QvControls::CreateTextBox(D_T1& form, const CXmlNode& element)
{
    const int given = Number(element, "style");
    // Styles 4 and 5 map to the multi-line presets. Every other value gets a fixed set of bits
    // added, so even style 0 carries them.
    const int style = given == 4   ? WindowStyle::TextBoxMultiLine
                      : given == 5 ? WindowStyle::TextBoxCentredMultiLine
                                   : given | 0x50010080;
    const QString value = form.ExpandPlaceholders(Text(element, "value"));
    // The "readonly" attribute and the read-only style bit each make the box read-only on their
    // own.
    const bool readOnly = Number(element, "readonly") != 0 || (style & WindowStyle::EditReadOnly);
    const int maxLength = Number(element, "maxlen");
    // Placed and given its font before its text, which is laid out once so.
    const auto placed = [&](QWidget* control) {
        Place(form, control, element);
        ApplyFont(control, element);
    };
    QWidget* control = nullptr;
    if (style & WindowStyle::EditMultiLine) {
        auto* edit = new QPlainTextEdit(&form);
        placed(edit);
        // Without a horizontal bar or automatic scrolling long lines wrap.
        const bool wraps = !(style & (WindowStyle::HorizontalScroll | 0x80));
        edit->setLineWrapMode(wraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        edit->setVerticalScrollBarPolicy((style & WindowStyle::VerticalScroll) ? Qt::ScrollBarAlwaysOn
                                                                                : Qt::ScrollBarAsNeeded);
        edit->setHorizontalScrollBarPolicy((style & WindowStyle::HorizontalScroll) ? Qt::ScrollBarAlwaysOn
                                                                                    : Qt::ScrollBarAsNeeded);
        if (style & WindowStyle::EditCenter)
            edit->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
        edit->setReadOnly(readOnly);
        edit->setPlainText(value);
        // The multi-line box gets its limit from LimitTyping, while the one-line box gets it
        // through ApplyEditStyle's validator.
        if (maxLength > 0)
            LimitTyping(edit, maxLength);
        control = edit;
    } else {
        auto* edit = new QLineEdit(&form);
        placed(edit);
        ApplyEditStyle(edit, style, maxLength);
        edit->setReadOnly(readOnly);
        edit->setText(value);
        control = edit;
    }
    ApplyHidden(control, Number(element, "hidden"), true);
    const int windowId = form.GetDlgCtrlID(control);
    // The notifier hook matches the widget actually made: the one-line edit or the multi-line
    // edit.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        ControlNotifier::HookEdit(form, windowId, edit);
    else
        ControlNotifier::HookTextEdit(form, windowId, static_cast<QPlainTextEdit*>(control));
}

void QvControls::CreateDropList(D_T1& form, const CXmlNode& element)
{
    // The element's style gets fixed bits added before its combo type is read.
    const int style = Number(element, "style") | 0x50210042;
    auto* list = new CDropListBox(&form);
    // The box's own edit, when it has one, comes with the list's font.
    Place(form, list, element);
    ApplyFont(list, element);
    // Only the drop-down-list type is read-only. Every other combo type gets an edit field.
    list->setEditable((style & WindowStyle::ComboTypeMask) != WindowStyle::ComboDropDownList);
    const QString value = Text(element, "value");
    if (!value.isEmpty()) {
        QStringList items;
        // The value is a list separated by ';', read after placeholder expansion. For example,
        // "A;B;C" adds three items.
        SplitAtChar(form.ExpandPlaceholders(value), QStringLiteral(";"), items);
        list->addItems(items);
    }
    // No item starts selected, even when items were added.
    list->setCurrentIndex(-1);
    ApplyHidden(list, Number(element, "hidden"), true);
    ControlNotifier::HookDropList(form, form.GetDlgCtrlID(list), list);
}

void QvControls::CreateDateCtrl(D_T1& form, const CXmlNode& element)
{
    // The control starts on today's date, shown as yyyy-MM-dd with a calendar popup. A value that
    // ParseLocaleDateTime can't read leaves today in place.
    auto* date = new QDateTimeEdit(QDate::currentDate(), &form);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setCalendarPopup(true);
    Place(form, date, element);
    // "readonly" disables the whole control rather than making it read-only, so its popup can't
    // open either.
    if (Number(element, "readonly") != 0)
        date->setEnabled(false);
    ApplyFont(date, element);
    QDateTime value;
    if (ParseLocaleDateTime(Text(element, "value"), value))
        date->setDateTime(value);
    ApplyHidden(date, Number(element, "hidden"), true);
}

void QvControls::CreateEditButton(D_T1& form, const CXmlNode& element)
{
    auto* box = new CFileEditCtrl(&form);
    box->m_pOwnerForm = &form;
    // "shade" is reused as the box's m_nOpenBelow.
    box->m_nOpenBelow = Number(element, "shade");
    ApplyEditStyle(box, Number(element, "style"), Number(element, "maxlen"));
    Place(form, box, element);
    if (Number(element, "readonly") != 0)
        box->setReadOnly(true);
    ApplyFont(box, element);
    const QString popup = Text(element, "popup");
    // With popup "0" the browse button gets zero width. Because "0" is not empty, the box still
    // takes the form-picker branch below, with "0" as the popup name.
    if (popup == u"0")
        box->SetButtonWidth(0);
    // Unlike the buttons, "img" holds the text colour here and "color" holds the background.
    const QString textColour = Text(element, "img");
    const QString background = Text(element, "color");
    if (!textColour.isEmpty())
        box->SetTextColor(ParseRgbText(textColour));
    if (!background.isEmpty())
        box->SetBackgroundColor(ParseRgbText(background));
    box->setText(Text(element, "value"));
    box->SetButtonImage(LoadWidgetImage(IDI_BROWSE), CPJAImage::ImageIcon, CPJAImage::NoTransparentColor);
    // An empty "popup" browses with a text dialog. Any other value names a popup form, which is
    // looked up under the element's grandparent and stored as XML for the picker.
    if (popup.isEmpty()) {
        box->m_nBrowseKind = CFileEditCtrl::BrowseTextDialog;
    } else {
        box->m_nBrowseKind = CFileEditCtrl::BrowseFormPicker;
        box->m_strPopup = popup;
        const CXmlNode parent = element.GetParent();
        const CXmlNode body = parent.IsNull() ? CXmlNode() : CXmlNode(parent.GetParent());
        // Without a grandparent, the sub-form is a description whose root id is "-1", which Build
        // leaves empty.
        box->m_strSubForm = body.IsNull() ? QStringLiteral("<html id='-1'></html>")
                                          : CXmlNode(CFormDescription::FindPopupForm(body, popup)).GetXml();
        // Any "readonly" text, "0" included, locks a picker's box.
        if (!Text(element, "readonly").isEmpty()) {
            box->setReadOnly(true);
            box->SetButtonWidth(0);
        }
        ApplyHidden(box, Number(element, "hidden"), true);
    }
    // BrowseEditBox handles the browse button, and the box is hooked to the form like a one-line
    // edit.
    box->SetBrowseHandler(BrowseEditBox);
    ControlNotifier::HookEdit(form, form.GetDlgCtrlID(box), box);
}

void QvControls::CreateTable(D_T1& form, const CXmlNode& element)
{
    auto* grid = new CListCtrlEx(&form);
    grid->SetOwnerForm(&form);
    const int tableId = Number(element, "id");
    // Saved widths are keyed by the form's menu uid and the table's description id. A uid that is
    // not a number gives 0, from QString::toInt.
    grid->SetSaveIds(form.m_strMenuUid.toInt(), tableId);
    Place(form, grid, element);
    ApplyFont(grid, element);
    const CXmlNode para = element.GetChild(QStringLiteral("PARA"), true);
    const CXmlNode tableInfo = para.GetChild(QStringLiteral("table_info"), true);
    const CXmlNodes infos = tableInfo.GetChildren();
    // Only the first table_info child is read. An "is_col_color" other than "0" turns zebra rows
    // off, and a missing attribute counts as "0".
    if (infos.GetCount() > 0)
        grid->SetZebraOff(CXmlNode(infos[0]).GetAttribute(QStringLiteral("is_col_color"), QStringLiteral("0")) != u"0");
    ApplyHidden(grid, Number(element, "hidden"), false);

    const CXmlNodes columns = CXmlNode(para.GetChild(QStringLiteral("col_info"), true)).GetChildren();
    // The saved widths of all columns from one look at cfg.ini.
    const IniReadBatch savedWidths;
    int n = 0;
    for (int i = 0; i < columns.GetCount(); ++i) {
        const CXmlNode column = columns[i];
        // Only columns with col_id 0 and a non-zero id become grid columns, and n counts just
        // those. If the second element is skipped, the third becomes grid column 1.
        if (Number(column, "col_id") != 0 || Number(column, "id") == 0)
            continue;
        // The editor is recorded with grid index n, not the element's position, and is attached
        // once all controls exist.
        if (const int editorId = Number(column, "hidden_wnd"))
            m_columnEditors.push_back(ColumnEditor{grid, n, editorId});
        int width = Number(column, "width");
        // A column of width 0 stays hidden whatever was saved for it.
        const int saved = grid->ReadColumnWidth(n);
        if (saved >= 0 && width > 0)
            width = saved;
        grid->InsertColumn(n, Text(column, "title"), Number(column, "format"), width);
        const QString back = Text(column, "color_bg");
        const QString text = Text(column, "color_text");
        // Missing colours default to a white background and text colour 0 (black).
        grid->SetColumnColors(n, back.isEmpty() ? MakeColorRef(255, 255, 255) : ParseRgbText(back),
                              text.isEmpty() ? 0 : ParseRgbText(text));
        // A "sort" of 1, 2 or 3 maps to the compare kind given to SetColumnSort. Any other value
        // gets no SetColumnSort call.
        static const QHash<int, int> compareKinds = {{1, 5}, {2, 2}, {3, 7}};
        const int sort = Number(column, "sort");
        if (compareKinds.contains(sort))
            grid->SetColumnSort(n, kSortToggles, compareKinds.value(sort));
        ++n;
    }
    ControlNotifier::HookItemView(form, form.GetDlgCtrlID(grid), grid);
}

int QvControls::ShowCellInEditor(QWidget** editor, int row, int column, const QString& text, void*,
                                 CListCtrlEx* grid, int)
{
    // The file box is tested before QLineEdit because ApplyEditStyle shows it is one. Tested
    // later, it would get only the text and not the cell it edits.
    QWidget* window = editor ? *editor : nullptr;
    if (auto* box = qobject_cast<CFileEditCtrl*>(window)) {
        // The file box records the grid, row and column it is editing.
        box->m_pOwnerGrid = grid;
        box->m_nOwnerRow = row;
        box->m_nOwnerColumn = column;
        box->setText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(window)) {
        if (list->isEditable())
            list->setEditText(text);
        else
            list->setCurrentIndex(list->findText(text, Qt::MatchStartsWith));
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(window)) {
        QDateTime value;
        if (ParseLocaleDateTime(text, value))
            date->setDateTime(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(window)) {
        edit->setText(text);
        // The selection starts at the end and runs back over the whole text, so all of it is
        // selected with the cursor at its start.
        edit->setSelection(text.size(), -text.size());
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(window)) {
        edit->setPlainText(text);
        edit->selectAll();
    }
    // Reports 1 for every editor, including a null or unrecognised one.
    return 1;
}

int QvControls::StoreEditorInCell(QWidget** editor, int row, int column, QString& text, void*, CListCtrlEx* grid,
                                  int commit)
{
    QWidget* window = editor ? *editor : nullptr;
    // Returns 0 without touching the cell when there is no editor, no grid or no commit flag.
    if (!window || !grid || !commit)
        return 0;
    const QString edited = CFormActions::GetWindowValue(window);
    // An unchanged text is no edit: the row keeps its state, no ENDEDIT runs.
    if (edited == text)
        return 0;
    // A row marked new stays new, and any other row with key data becomes changed. A row without
    // key data keeps no state.
    if (ItemData* record = grid->GetRowKey(row); record && record->nState != kRowNew)
        record->nState = kRowChanged;
    // The cell is updated first, then the caller's text, then the form's end-edit event fires, so
    // the handler already sees the new cell text.
    grid->SetItemText(row, column, edited);
    text = edited;
    // The end-edit event fires only for a grid whose owner is a D_T1.
    if (auto* form = qobject_cast<D_T1*>(grid->GetOwnerForm()))
        form->FireEndEdit(form->GetDlgCtrlID(grid), row, column);
    return 1;
}

void QvControls::CreateTreeList(D_T1& form, const CXmlNode& element)
{
    auto* chart = new QvChart(&form);
    chart->setWindowTitle(FormTexts::TreeListTitle);
    Place(form, chart, element);
    ApplyHidden(chart, Number(element, "hidden"), false);
    QvTree& header = chart->Header();
    // The header root is a fixed "root" node at 0,0, and each head_info element hangs below it.
    header.m_strKey = QStringLiteral("root");
    header.m_nLeft = 0;
    header.m_nTop = 0;
    const CXmlNode para = element.GetChild(QStringLiteral("PARA"), true);
    const CXmlNodes columns = CXmlNode(para.GetChild(QStringLiteral("head_info"), true)).GetChildren();
    for (int i = 0; i < columns.GetCount(); ++i)
        BuildHeaderNode(columns[i], header);
    // Leaf columns are collected only after the whole header tree is built.
    chart->CollectLeafColumns(&header);
    QPointer<D_T1> owner(&form);
    // The finder holds the form through a QPointer and returns null once the form is gone.
    chart->SetControlFinder([owner](int windowId) { return owner ? owner->GetDlgItem(windowId) : nullptr; });
}

void QvControls::BuildHeaderNode(const CXmlNode& element, QvTree& parent)
{
    // Depth first, each element's node before its children's, from a list
    // of the elements still to come: a header may nest as deep as its
    // description does.
    std::vector<std::pair<CXmlNode, QvTree*>> pending{{element, &parent}};
    while (!pending.empty()) {
        // The pair is moved out before pop_back, because pop_back destroys that back element.
        const auto [current, above] = std::move(pending.back());
        pending.pop_back();
        QvTree node;
        node.m_nWidth = Number(current, "width");
        node.m_nHeight = Number(current, "height");
        const int button = Number(current, "menu_id");
        // A menu_id below 1 inherits the parent's number. The kind is the larger of the node's own
        // type and the parent's, so a parent of kind 2 with a child of type 1 gives 2.
        node.m_nNumber = button >= 1 ? button : above->m_nNumber;
        node.m_item.m_nKind = qMax(Number(current, "type"), above->m_item.m_nKind);
        node.SetText(Text(current, "title"));
        QvTree* child = above->AddChild(node);
        const CXmlNodes children = current.GetChildren();
        // Children are pushed in reverse so the stack pops them in document order.
        for (int i = children.GetCount() - 1; i >= 0; --i)
            pending.emplace_back(children[i], child);
    }
}

void QvControls::CreatePanel(D_T1& form, const CXmlNode& element)
{
    auto* tabs = new CQvTabCtrl(&form);
    Place(form, tabs, element);
    // The panel always uses the default font, and its "font" attribute is not read.
    tabs->setFont(m_defaultFont);
    const int windowId = form.GetDlgCtrlID(tabs);
    const CXmlNodes children = element.GetChildren();
    for (int i = 0; i < children.GetCount(); ++i) {
        const CXmlNode child = children[i];
        // Only html children become pages. Each gets a sub-form with its id and description, is
        // registered with the form under the panel's window id, and is added as a tab with its
        // title and id.
        if (child.GetName() != u"html")
            continue;
        D_T1* page = form.NewSubForm(tabs, true);
        page->m_strFormId = Text(child, "id");
        page->LoadDescription(child.GetXml());
        form.AddPage(windowId, page);
        tabs->AddPage(page, Text(child, "title"), unsigned(Number(child, "id")));
    }
    // CreatePages runs once every page is added, and the creator callback calls each page's
    // Create.
    tabs->SetPageCreator([](QWidget* page, int) { static_cast<D_T1*>(page)->Create(); });
    tabs->CreatePages();
}

void QvControls::CreateTree(D_T1& form, const CXmlNode& element)
{
    // A tree with no header and with decorated roots. No items are added to it here.
    auto* tree = new QTreeWidget(&form);
    tree->setHeaderHidden(true);
    tree->setRootIsDecorated(true);
    Place(form, tree, element);
    ControlNotifier::HookItemView(form, form.GetDlgCtrlID(tree), tree);
}
