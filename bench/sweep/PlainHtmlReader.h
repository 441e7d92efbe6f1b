#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// The plain reference of the HTML reader and its element collection: one
// pass over a page for its tags (names, attributes with quoted or bare
// values), comments, texts and a script's content, character references
// resolved in texts and attribute values (their names brought to the
// table's case first). Each element is kept with its parent, where its start
// and end tags stand and whether it passes a filter of tag name, first
// attribute's name and value; an end tag closes the nearest open element of
// its name, found on a stack of the open ones, and leaves those above it
// open.
class CPlainHtmlReader
{
public:
    struct Element
    {
        QString name;
        qsizetype parent = -1; // -1 at the top of the page
        qsizetype startBegin = 0;
        qsizetype startEnd = 0;
        qsizetype endBegin = -1; // -1 while not closed
        qsizetype endEnd = -1;
        bool passes = false;
    };

    CPlainHtmlReader(const QString& tag, const QString& attribute, const QString& value);

    // The page must live while the elements' texts are asked for.
    void Read(QStringView page);

    const std::vector<Element>& Elements() const { return m_elements; }
    // The passing elements, in document order.
    const std::vector<qsizetype>& Passing() const { return m_passing; }
    // From after the start tag to the end tag; the start tag for an element
    // never closed, nothing for an empty element.
    QString Inner(qsizetype element) const;

private:
    using Attributes = QList<QPair<QString, QString>>;

    // The markup at m_pos read; false where it is text.
    bool Comment();
    bool Tag();
    Attributes ReadAttributes();
    bool Passes(const QString& name, const Attributes& attributes) const;
    void Text(qsizetype begin, qsizetype end);
    QString Resolved(QStringView text) const;

    QString m_tag;
    QString m_attribute;
    QString m_value;
    QStringView m_page;
    qsizetype m_pos = 0;
    bool m_inScript = false;
    std::vector<Element> m_elements;
    std::vector<qsizetype> m_open;
    std::vector<qsizetype> m_passing;
    QStringList m_texts; // the texts and comments, as a handler gets them
};
