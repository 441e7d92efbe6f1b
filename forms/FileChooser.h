#pragma once

#include <QString>

#include <functional>

class QWidget;

// What asks the user for an existing file to open: given the title and the
// filter, the chosen path, or an empty text when the user cancels. An empty
// one is the program's file-open dialog; tests give their own.
using FileToOpenChooser = std::function<QString(const QString& title, const QString& filter)>;

// The chosen file through the chooser, by default the program's file-open
// dialog. The filter is written as the forms and actions keep it: each name
// and its patterns (";" between patterns) joined by "|", the list ended by
// "||" ("All Files(*.*)|*.*|Pic Files|*.jpeg;*.jpg||"). The dialog lists
// the names as written, "*.*" taking every file, and gives its columns of
// sizes, kinds and dates the room they need.
QString ChooseFileToOpen(QWidget* parent, const QString& title, const QString& filter,
                         const FileToOpenChooser& chooser = {});
