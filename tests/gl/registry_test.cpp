// The component palette and the 3D view's registration on it.
#include "ComponentRegistry.h"
#include "OpenGLVCL.h"

#include <QtTest>

#include <memory>

// Checks the component palette from both sides: through the shared instance that the view
// registers itself on, and through a registry of the test's own, where classes are listed, moved
// between pages and looked up by name.
class RegistryTest : public QObject {
    Q_OBJECT

private slots:
    void viewOnItsOwnPage()
    {
        OpenGLVCL::Register();
        OpenGLVCL::Register(); // registering again keeps one entry
        ComponentRegistry &registry = ComponentRegistry::Instance();
        const QString page = registry.PageOf(QStringLiteral("TOpenGL"));
        QVERIFY(!page.isEmpty());
        // The whole list is compared, so a second entry left by the repeated registration would
        // fail here.
        QCOMPARE(registry.ClassesOn(page), QStringList(QStringLiteral("TOpenGL")));
        QCOMPARE(registry.Pages().count(page), 1);

        QObject owner;
        QObject *made = registry.Create(QStringLiteral("TOpenGL"), &owner);
        QVERIFY(qobject_cast<TOpenGL *>(made) != nullptr);
        QCOMPARE(made->parent(), &owner);
        // An unknown class name gives a null pointer, not an error.
        QCOMPARE(registry.Create(QStringLiteral("TNoSuchThing"), &owner), nullptr);
    }

    void classesMoveBetweenPages()
    {
        ComponentRegistry registry;
        const auto make = [](QObject *owner) { return new QObject(owner); };
        registry.RegisterComponents(QStringLiteral("A"), {{QStringLiteral("TOne"), make},
                                                          {QStringLiteral("TTwo"), make}});
        registry.RegisterComponents(QStringLiteral("B"), {{QStringLiteral("TOne"), make}});
        QCOMPARE(registry.ClassesOn(QStringLiteral("A")), QStringList(QStringLiteral("TTwo")));
        QCOMPARE(registry.ClassesOn(QStringLiteral("B")), QStringList(QStringLiteral("TOne")));
        // TOne has left A for B, so a class is on one page at a time; A still holds TTwo and stays
        // listed before B.
        QCOMPARE(registry.Pages(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(registry.PageOf(QStringLiteral("TThree")), QString());
    }
};

QTEST_MAIN(RegistryTest)
#include "registry_test.moc"
