#pragma once
#include <QUrl>

// Which links the preview hands on. A preview shows what someone else wrote (a copied page, a document),
// so a link in it may name anything: only web, file-transfer and mail addresses leave the program.

// Whether url may be handed to the desktop: http, https, ftp or mailto.
bool IsOpenableLink(const QUrl &url);

// url as it goes to the desktop: a mailto link loses the parameters that would attach files ("attach",
// "attachment"), so a link cannot mail a local file away. Empty when url may not be opened at all.
QUrl ExternalLink(const QUrl &url);

// Whether url may be loaded in the embedded browser once the user asks for it: http and https.
bool IsViewablePage(const QUrl &url);
