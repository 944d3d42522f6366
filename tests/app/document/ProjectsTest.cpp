// Projects: creating one from a browsed folder, adding, taking photos out of
// the open project, renaming and removing it, and opening one whose photos
// are partly missing.
#include <QTest>

#include <algorithm>

#include "OrganisingSetup.h"

using namespace Qt::StringLiterals;

namespace {

using Setup = OrganisingSetup<>;

// Looks the project up by id and hands back a copy, or nullopt when the store doesn't list it.
// Each call reads the store's list again, so counts and names are those after the last change,
// unlike the record a test got from createProject. Where a test calls `.value()` on the result, a
// missing project throws instead of failing a comparison.
std::optional<CorvelCore::ProjectRecord> listed(const RollStore& store, const std::string& id) {
    for (const CorvelCore::ProjectRecord& project : store.projects())
        if (project.id == id)
            return project;
    return std::nullopt;
}

}  // namespace

// Every slot builds its own Setup, so notices, failures and the selection don't carry over from
// one test to the next. Qt Test runs the private slots in the order they are declared.
class ProjectsTest : public QObject {
    Q_OBJECT

  private slots:
    void aProjectFromABrowsedFolderAddsTheFolderFirst() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.browse(setup.makeRoll(u"browsed"_s, 3));
        QVERIFY(roll->isBrowsing());
        const std::optional<CorvelCore::ProjectRecord> project = setup.store.createProject(u"Trip"_s, roll->frames());
        QVERIFY(project);
        // The roll was only browsed until now; the id shows that creating the project put its
        // folder in the catalogue.
        QVERIFY(roll->catalogID());
        // The order counts: the folder is announced before the photos.
        QCOMPARE(setup.notices, (QStringList{u"Added \u201Cbrowsed\u201D to your rolls"_s,
                                             u"Added 3 photos to \u201CTrip\u201D"_s}));
        QCOMPARE(listed(setup.store, project->id).value().imageCount, 3);
        // Compares pointers: the browsed Roll object itself is listed first, not a second one made
        // for the same folder.
        QCOMPARE(setup.store.rolls().front(), roll);

        // One more photo: singular.
        setup.store.addToProject(*project, FrameList{setup.frame(0)});
        QCOMPARE(setup.notices.back(), u"Added 1 photo to \u201CTrip\u201D"_s);
    }

    void framesWithoutIdsWriteNothing() {
        Setup setup;
        setup.open(setup.makeRoll(u"roll"_s, 1));
        // An empty frame list still makes a project, with a count of 0.
        const std::optional<CorvelCore::ProjectRecord> project = setup.store.createProject(u"Empty"_s, {});
        QVERIFY(project);
        QCOMPARE(listed(setup.store, project->id).value().imageCount, 0);
        // Cleared so that the comparison below sees only what addToProject announces.
        setup.notices.clear();
        // Loose frames, not of the open roll: nothing to adopt, no ids.
        const FrameList loose{std::make_shared<Frame>(setup.fixture.path(u"a.tif"_s), Frame::defaultSettings())};
        setup.store.addToProject(*project, loose);
        QCOMPARE(setup.notices, QStringList());
        QCOMPARE(setup.failures, QStringList());
        QCOMPARE(listed(setup.store, project->id).value().imageCount, 0);
    }

    void takingTheCurrentFrameOutReopensTheProjectAtItsStart() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 3));
        const CorvelCore::ProjectRecord project = setup.store.createProject(u"Best"_s, roll->frames()).value();
        setup.store.openProject(project);
        // Opening leaves work to be waited for; the roll is read only after it has settled.
        setup.idle();
        const std::shared_ptr<Roll> shown = setup.store.roll();
        QCOMPARE(shown->projectID(), QString::fromStdString(project.id));
        QCOMPARE(shown->folder(), u"/Projects/"_s + QString::fromStdString(project.id));
        QCOMPARE(shown->name(), u"Best"_s);
        // Index 1 is f2.tif, the middle of three, so taking it out must leave f1.tif and f3.tif.
        setup.select(1);
        setup.store.removeFromProject(setup.store.projectTargets());
        setup.idle();
        // `shown` still holds the old roll, so its address can't be reused and a different pointer
        // proves that a new Roll was made.
        QVERIFY(setup.store.roll() != shown);
        QCOMPARE(names(*setup.store.roll()), (QStringList{u"f1.tif"_s, u"f3.tif"_s}));
        // Back to 0, although index 1 would still be valid with two frames left.
        QCOMPARE(setup.store.selected(), 0);
        QCOMPARE(listed(setup.store, project.id).value().imageCount, 2);
    }

    void renamingTheOpenProjectRetitlesItsRoll() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 1));
        const CorvelCore::ProjectRecord open = setup.store.createProject(u"Open"_s, roll->frames()).value();
        const CorvelCore::ProjectRecord other = setup.store.createProject(u"Other"_s, {}).value();
        setup.store.openProject(open);
        setup.idle();
        // The project that isn't open is renamed first: the open roll must keep its title.
        setup.store.renameProject(other, u"Renamed other"_s);
        QCOMPARE(setup.store.roll()->name(), u"Open"_s);
        setup.store.renameProject(open, u"Renamed"_s);
        QCOMPARE(setup.store.roll()->name(), u"Renamed"_s);
        QCOMPARE(listed(setup.store, open.id).value().name, "Renamed");
        QCOMPARE(listed(setup.store, other.id).value().name, "Renamed other");
    }

    void removingTheOpenProjectShowsTheFirstRoll() {
        Setup setup;
        const std::shared_ptr<Roll> roll = setup.open(setup.makeRoll(u"roll"_s, 2));
        const CorvelCore::ProjectRecord project = setup.store.createProject(u"Gone"_s, roll->frames()).value();
        setup.store.openProject(project);
        setup.idle();
        setup.store.removeProject(project);
        setup.idle();
        QCOMPARE(setup.store.roll(), setup.store.rolls().front());
        QCOMPARE(setup.store.selected(), 0);
        QVERIFY(!listed(setup.store, project.id));
    }

    void removingTheOpenProjectWithoutRollsEmptiesTheViewer() {
        Setup setup;
        // The photos' roll is in the catalogue but not among the store's rolls.
        const QString folder = setup.makeRoll(u"unlisted"_s, 2);
        // Works on the catalogue directly, because opening the folder through the store would list
        // its roll.
        const CorvelCore::Catalog& catalog = *Library::catalog();
        const std::string rollID = catalog.openRoll(folder.toStdString(), std::nullopt).id;
        std::vector<std::string> ids;
        for (const CorvelCore::ImageRecord& image : catalog.syncImages(rollID, {"f1.tif", "f2.tif"}, {}))
            ids.push_back(image.id);
        const CorvelCore::ProjectRecord project = catalog.createProject("Alone");
        catalog.addToProject(project.id, ids);
        // The precondition of this test: with a roll listed, removal would show that one instead,
        // as in the test above.
        QVERIFY(setup.store.rolls().empty());

        setup.store.openProject(project);
        setup.idle();
        QCOMPARE(setup.store.roll()->frames().size(), std::size_t{2});
        setup.store.removeProject(project);
        // Checked without waiting: the viewer has to be empty as soon as removeProject returns.
        QVERIFY(!setup.store.roll());
        QCOMPARE(setup.store.selection(), TextSet());
        QVERIFY(!setup.store.scan());
        QVERIFY(!setup.store.loading());
    }

    void missingPhotosAreLeftOutAndAnnounced() {
        Setup setup;
        const QString folder = setup.makeRoll(u"roll"_s, 5);
        const std::shared_ptr<Roll> roll = setup.open(folder);
        const CorvelCore::ProjectRecord project = setup.store.createProject(u"P"_s, roll->frames()).value();
        // Two photos on a drive that is gone.
        QVERIFY(QFile::remove(folder + u"/f2.tif"_s));
        // The files go after the project has recorded all five photos and before it is opened, so
        // the gap is found on opening.
        QVERIFY(QFile::remove(folder + u"/f4.tif"_s));
        setup.store.openProject(project);
        setup.idle();
        const std::shared_ptr<Roll> shown = setup.store.roll();
        QCOMPARE(names(*shown), (QStringList{u"f1.tif"_s, u"f3.tif"_s, u"f5.tif"_s}));
        std::vector<int> numbers;
        for (const std::shared_ptr<Frame>& frame : shown->frames())
            numbers.push_back(frame->number());
        // Numbers run on without gaps: f3.tif becomes 2 and f5.tif 3.
        QCOMPARE(numbers, (std::vector<int>{1, 2, 3}));
        // Only the last notice is compared, since creating the project has already announced its
        // own; 5 recorded less 3 shown gives the 2.
        QCOMPARE(setup.notices.back(), u"2 photos in \u201CP\u201D are offline or no longer in their folders"_s);
        // They stay in the project.
        QCOMPARE(listed(setup.store, project.id).value().imageCount, 5);
    }
};

#include "support/TestMain.h"
TEST_MAIN(ProjectsTest)
#include "ProjectsTest.moc"
