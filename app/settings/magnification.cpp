/*
 * Turns magnifications into display text and moments into capture file names.
 */
#include "magnification.h"

QString magnificationText(double magnification, const QString &noneText)
{
    return isCalibrated(magnification) ? QString::number(magnification, 'f', 3) : noneText;
}

QString captureName(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyMMddhhmmsszzz"));
}
