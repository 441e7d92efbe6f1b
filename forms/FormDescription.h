#pragma once

#include "xml/XmlDocument.h"

#include <QString>

#include <optional>

// A form description: an XML document with the root "html", holding "head"
// (window settings, background, HOTKEY, ACTION/INIT), "body/dialog" (the
// controls with their ACTION lists per event) and "popup/html" sub-forms.
// The lookups here are the paths the form runtime reads.
class CFormDescription : public CXmlDocument
{
public:
    // The empty form.
    static const QString EmptyForm;

    // The largest form that opens: its text in characters, and the controls
    // its window builds (its own and those of its container pages). A larger
    // one would hold the program up for minutes and take its memory.
    static constexpr qsizetype MaxFormLength = 10'000'000;
    static constexpr int MaxFormControls = 20'000;
    // The deepest container pages may nest (a page of a panel on a page of a
    // panel ... on the form): each level is a form window inside the one
    // above, and the window system handles windows nested so deep by
    // recursion of its own.
    static constexpr int MaxPageDepth = 20;

    // Parses the text; false with the reason when it is longer than
    // MaxFormLength, is not XML, its root is not "html", it builds more than
    // MaxFormControls controls or its pages nest deeper than MaxPageDepth
    // (the document is then empty).
    bool LoadForm(const QString& text, QString& error);

    // What the window of a form element (an "html") builds: the elements of
    // its body/dialog and, within container pages, theirs; and how deep its
    // pages nest (0 without any). Read without recursion, however deep.
    struct Extent
    {
        int controls = 0;
        int pageDepth = 0;
    };
    static Extent MeasureForm(const CXmlNode& form);

    // The root's own "head" (a sub-form's head never stands in for it).
    CXmlNodePtr GetHead() const;
    // head/ACTION/INIT: the actions of the form-open step.
    CXmlNodePtr GetInitAction() const;
    // The description id of the control that function key 1..24 clicks.
    std::optional<int> FindHotKeyValue(int key) const;

    // //html[@id=form]/body/dialog/kind[@id=control]/ACTION/event
    CXmlNodePtr FindEventAction(const QString& formId, const QString& kind, int controlId,
                                const QString& event) const;
    // popup/html[@id=id] below base (the root, or a control's body).
    static CXmlNodePtr FindPopupForm(const CXmlNode& base, const QString& id);
};
