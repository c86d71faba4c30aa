#pragma once

#include <QMap>
#include <QString>

QT_BEGIN_NAMESPACE
class QApplication;
QT_END_NAMESPACE

// Loads the updater's texts and gives the application its name, which locates its data folder.
void nameUpdaterApplication();

// Prepares the application (texts, name, font, skin) and opens the update window for
// the program folder and update-information file named in args.
void showUpdateWindow(QApplication &application, const QMap<QString, QString> &args);
