// SPDX-License-Identifier: GPL-3.0-or-later
// The about box: product name, the executable's version and two links.
#pragma once

#include <QColor>
#include <QDialog>
#include <QLabel>

namespace app {

// The maker's addresses, shown and opened by the two links.
inline constexpr const char *MakerWebHost = "www.trilliqube.example.org";
inline constexpr const char *MakerMail = "games@trilliqube.example.org";

// A label that opens its URL with the desktop's default handler: a mail link
// when the URL holds "@", a web address otherwise. With Flat set, the text
// takes ActiveColor while the pointer is over it.
class TkvURLLabel : public QLabel {
    Q_OBJECT
public:
    explicit TkvURLLabel(QWidget *parent = nullptr);

    QString URL;
    bool Flat() const { return FFlat; }
    void SetFlat(bool on);
    QColor ActiveColor() const { return FActiveColor; }
    void SetActiveColor(const QColor &c);
    QColor PassiveColor() const { return FPassiveColor; }
    void SetPassiveColor(const QColor &c);
    bool Hovered() const { return FHover; }
    // The link the label opens: "mailto:" or "http://" followed by URL.
    QString Target() const;

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void UpdateColor();

    bool FFlat = true;
    bool FHover = false;
    QColor FActiveColor{0, 0, 255};
    QColor FPassiveColor{0, 0, 128};
};

} // namespace app

class QPushButton;

class TfmSplash : public QDialog {
    Q_OBJECT
public:
    explicit TfmSplash(QWidget *parent = nullptr);

    QLabel *Image1;
    app::TkvURLLabel *kvURLLabel2; // web site
    app::TkvURLLabel *kvURLLabel1; // mail
    QLabel *Label1;
    QLabel *lb_version;
    QPushButton *btOK;

protected:
    void showEvent(QShowEvent *event) override;
};
