/*
 * Rebuilds a document as a flat list of nodes, each element keeping its name, attributes, gathered
 * character text and its parent's index, with open holding the indices of elements still open. The
 * result rests only on the reader's error state and on there being exactly one top-level element.
 */
#include "PlainXmlTree.h"

#include <QList>
#include <QPair>
#include <QXmlStreamReader>

#include <vector>

qsizetype PlainXmlTree(const QString& text)
{
    struct Node
    {
        QString name;
        QList<QPair<QString, QString>> attributes;
        QString text;
        qsizetype parent = -1;
    };
    std::vector<Node> nodes;
    std::vector<qsizetype> open;
    int roots = 0;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node node{reader.name().toString(), {}, {}, open.empty() ? -1 : open.back()};
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                node.attributes.append({attribute.name().toString(), attribute.value().toString()});
            roots += open.empty() ? 1 : 0;
            open.push_back(qsizetype(nodes.size()));
            nodes.push_back(std::move(node));
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Text outside every element is dropped.
            if (!open.empty())
                nodes[size_t(open.back())].text += reader.text();
            break;
        default:
            break;
        }
    }
    return reader.hasError() || roots != 1 ? -1 : 1;
}
