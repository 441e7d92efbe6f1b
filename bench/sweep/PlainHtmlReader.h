#pragma once

#include <QList>
#include <QStringList>
#include <QPair>
#include <QString>
#include <QStringView>

#include <vector>

// The plain reference of the HTML reader and its element collection: one
// pass over a page for its tags (names, attributes with quoted or bare
// values), comments, texts and a script's content, character references
// resolved in texts and attribute values, each element kept with where its
// start and end tags stand; an end tag closes the nearest open element of
// its name, found on a stack of the open ones.
class CPlainHtmlReader
{
public:
    struct Element
    {
        QString name;
        QList<QPair<QString, QString>> attributes;
        qsizetype startBegin = 0;
        qsizetype startEnd = 0;
        qsizetype endBegin = -1;
        qsizetype endEnd = -1;
    };

    void Read(QStringView page);

    const std::vector<Element>& Elements() const { return m_elements; }
    // The elements of that name whose first attribute has that name and value.
    qsizetype Passing(const QString& name, const QString& attribute, const QString& value) const;

private:
    // The markup at m_pos read; false where it is text.
    bool Comment();
    bool Tag();
    void Attributes(Element& element);
    void Text(qsizetype begin, qsizetype end);
    QString Resolved(QStringView text) const;

    QStringView m_page;
    qsizetype m_pos = 0;
    bool m_inScript = false;
    std::vector<Element> m_elements;
    std::vector<size_t> m_open;
    QStringList m_texts; // the texts and comments, as a handler gets them
};
