#ifndef URLRECORDER_H
#define URLRECORDER_H

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

// Stands in for the desktop while it lives: what the program asks the desktop
// to open (a file, a folder) is recorded instead of opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(const QString &scheme = QStringLiteral("file"));
    ~UrlRecorder() override;

    QList<QUrl> opened() const { return urls; }

private slots:
    void open(const QUrl &url);

private:
    const QString scheme;
    QList<QUrl> urls;
};

#endif
