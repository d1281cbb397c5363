/*
 * Gives the whole application one look: the Fusion style plus a palette built here and set on the
 * QApplication, so that widgets take their colours from this palette unless they set their own.
 */
#include "app/ApplicationStyle.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void ApplyApplicationStyle(QApplication &app)
{
    // The style goes first because switching the application style resets the palette; the palette
    // set afterwards is the one that stays.
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // The five named colours are reused across several roles, so the window ground, the buttons,
    // the selection and the links stay matched, and ink serves for all normal text.
    const QColor sky(0xdc, 0xe8, 0xf6);
    const QColor paleSky(0xee, 0xf4, 0xfb);
    const QColor button(0xd2, 0xe2, 0xf5);
    const QColor deep(0x2f, 0x6d, 0xb5);
    const QColor ink(0x1b, 0x2a, 0x3d);

    QPalette p;
    p.setColor(QPalette::Window, sky);
    p.setColor(QPalette::WindowText, ink);
    // Base is the ground of text boxes and item views, and AlternateBase the ground of their
    // alternate rows.
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, paleSky);
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xfd, 0xe8));
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::PlaceholderText, QColor(0x7d, 0x8b, 0x9c));
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Light, Qt::white);
    p.setColor(QPalette::Midlight, QColor(0xe8, 0xf0, 0xfa));
    p.setColor(QPalette::Mid, QColor(0xa3, 0xbb, 0xd8));
    p.setColor(QPalette::Dark, QColor(0x7f, 0x9c, 0xc2));
    p.setColor(QPalette::Shadow, QColor(0x4a, 0x5f, 0x7a));
    // A role set without a colour group applies to every group, so the Disabled lines below change
    // only those three text roles for disabled widgets.
    p.setColor(QPalette::Highlight, deep);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, deep);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x8c, 0x99, 0xa8));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x8c, 0x99, 0xa8));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x8c, 0x99, 0xa8));
    // The grid keeps its selection colour when it loses the focus.
    p.setColor(QPalette::Inactive, QPalette::Highlight, deep);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    app.setPalette(p);
}
