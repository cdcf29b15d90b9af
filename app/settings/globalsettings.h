#ifndef GLOBALSETTINGS_H
#define GLOBALSETTINGS_H

#include <QObject>
#include <QSize>
#include <QString>

// Suffix of recorded videos; the thumbnail lists also use it to tell video
// entries from photos.
extern const QString videoFileSuffix;

// Gives the application the organisation and application names from which
// the settings store and the per-user folders are named; before the settings
// are first used.
void setApplicationNames();

// The program's persistent settings and branding texts, shared by every
// window for the whole run. Members are read and written directly; the store
// is written only by saveSettings().
class GlobalSettings : public QObject
{
    Q_OBJECT

public:
    static GlobalSettings *instance();
    ~GlobalSettings() override;

    void saveSettings();
    void setPhotoDir(const QString &dir);
    void setVideoDir(const QString &dir);
    // The folders captures go to: the chosen one, made when it is missing, or
    // the default one when the chosen one cannot be a folder.
    QString usablePhotoDir() const;
    QString usableVideoDir() const;
    // Assigns and announces the capture magnification; the only emitter of
    // MagnificationChanged.
    void setSystemMagnification(float magnification);
    // The branding file may rename the program; without one it keeps its
    // own name.
    QString productName() const;

    QString videoDir;
    QString photoDir;
    float systemMagnification = 0.0f;
    bool showCrossing = true;
    QString language;
    QSize videoSize;
    QSize stillSize;
    bool showDateTimeString = false;
    int lastDeviceType = 0;

    QString splashFile;
    QString iconFile;
    QString copyright;
    QString version;
    QString appName;

    QString penStyleFile;

signals:
    void MagnificationChanged(float magnification);

protected:
    // Loads everything; instance() is the way in for the program.
    GlobalSettings();

private:
    void loadUserSettings();
    void loadBranding();

    QString defaultVideoDir;
    QString defaultPhotoDir;
};

#endif
