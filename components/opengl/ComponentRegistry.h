// The component palette: pages of component classes that a host program can
// list and create by name. Components add themselves through their unit's
// Register function.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class ComponentRegistry {
public:
    // Makes a component owned by the given owner.
    using Factory = std::function<QObject *(QObject *owner)>;

    struct ComponentClass {
        QString ClassName;
        Factory Create;
    };

    // The program's one palette.
    static ComponentRegistry &Instance();

    // Puts the classes on the page, making the page when it is new. A class
    // registered again replaces its earlier entry, wherever that was.
    void RegisterComponents(const QString &page, const std::vector<ComponentClass> &classes);

    QStringList Pages() const;
    QStringList ClassesOn(const QString &page) const;
    // The page that holds the class; empty when it is not registered.
    QString PageOf(const QString &className) const;
    // A new component of the class, or null when the class is unknown.
    QObject *Create(const QString &className, QObject *owner) const;

private:
    struct Entry {
        QString Page;
        ComponentClass Class;
    };
    std::vector<Entry> Entries; // in order of registration
};
