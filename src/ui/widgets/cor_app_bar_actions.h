#pragma once

#include <QList>
#include <QString>

class QWidget;
class Router;
class StateContainer;

// The actions of most app bars, in order: the caller's extra actions, the theme toggle, the
// settings button (pushes "/settings"), the compact language selector and a 4-pixel gap. The
// theme toggle follows the theme setting by itself.
QList<QWidget*> buildCommonAppBarActions(StateContainer& container, Router& router,
                                         const QString& lang, QList<QWidget*> extraActions = {});
