#ifndef MAGNIFICATION_H
#define MAGNIFICATION_H

#include "dotspermetre.h"

#include <QDateTime>
#include <QString>

// Three decimals, or noneText when not calibrated; each window passes its
// own translation of "None".
QString magnificationText(double magnification, const QString &noneText);

// Files are named after the moment they are taken: "yyMMddhhmmsszzz".
QString captureName(const QDateTime &moment = QDateTime::currentDateTime());

#endif
