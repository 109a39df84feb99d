#pragma once

#include <QList>
#include <QStringList>

class QObject;

// Finds the children of an object by the exact names of their classes.
class ChildObjectFinder
{
public:
    // Children of parent whose class name is one of classNames (all children
    // when the list is empty), depth-first when recursive.
    static QList<QObject *> find(QObject *parent, const QStringList &classNames, bool recursive);
};
