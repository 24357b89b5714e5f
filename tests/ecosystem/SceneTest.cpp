// What the scene and its objects draw, seen through a recording canvas.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ecosystem/RecordingCanvas.h"
#include "ecosystem/Ecosystem.h"
#include "world/Adversary.h"
#include "world/Agent.h"
#include "world/Tower.h"

namespace ecosim {
namespace {

using Call = RecordingCanvas::Call;

// Reduces the log to the names of its operations in drawing order, for tests where the sequence
// matters and the coordinates do not.
std::vector<std::string> Ops(const RecordingCanvas& canvas) {
    std::vector<std::string> ops;
    for (const Call& call : canvas.calls) ops.push_back(call.op);
    return ops;
}

// Gives each test a new ecosystem with a bounded but empty world. The Add helpers hand an object
// to the world and return a reference to it, so that a test can still set its perception or
// behaviour before drawing.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() {
        world.SetBounds(800, 600);
    }
    Tower& AddTower(Vector2D at) {
        return Add(std::make_unique<Tower>(world, at, 4, world.TakeObjectId()));
    }
    Adversary& AddAdversary(Vector2D at) {
        return Add(std::make_unique<Adversary>(world, at, 4, world.TakeObjectId()));
    }
    Agent& AddAgent(Vector2D at) {
        return Add(std::make_unique<Agent>(world, at, 2, world.TakeObjectId(),
                                           ControllerKind::EGreedy, AgentParameters{}));
    }
    // The canvas's log with the clearing fill and the tower lines left out.
    std::vector<Call> DrawnObjects(const DisplayOptions& display) {
        // The image is five pixels higher than the 600 of the world, which leaves the centre of a
        // tower at 603, three below the bottom bound, inside it.
        RecordingCanvas canvas(800, 605);
        ecosystem.DrawScene(canvas, display);
        std::vector<Call> calls;
        for (const Call& c : canvas.calls) {
            if (c.op != "FillRect" && c.op != "MoveTo" && c.op != "LineTo") calls.push_back(c);
        }
        return calls;
    }

    Ecosystem ecosystem;
    // Refers into the ecosystem, so it must be declared after it: members are initialised in the
    // order of their declaration.
    World& world = ecosystem.GetWorld();

private:
    template <class T>
    T& Add(std::unique_ptr<T> object) {
        // The reference is taken before the pointer is moved away. Moving a unique_ptr does not
        // move the object it points to, so the reference stays good after the pointer has been
        // handed to the world.
        T& added = *object;
        world.Append(std::move(object));
        return added;
    }
};

TEST_F(SceneTest, AnEmptyWorldDrawsOnlyAWhiteImage) {
    // The canvas differs in size from the 800 x 600 world, so the expected fill shows that the
    // clearing follows the canvas and not the bounds of the world.
    RecordingCanvas canvas(640, 480);
    ecosystem.DrawScene(canvas, DisplayOptions{});
    ASSERT_EQ(canvas.calls.size(), 1u);
    const Call& fill = canvas.calls[0];
    EXPECT_EQ(fill.op, "FillRect");
    EXPECT_EQ(fill.brush, clWhite);
    EXPECT_EQ(fill.brushStyle, BrushStyle::Solid);
    EXPECT_EQ((std::vector<int>{fill.x1, fill.y1, fill.x2, fill.y2}),
              (std::vector<int>{0, 0, 640, 480}));
}

TEST_F(SceneTest, ATowerIsAMaroonSquareOfHalfSideItsRadius) {
    AddTower({100, 50});
    const auto calls = DrawnObjects(DisplayOptions{});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].op, "Rectangle");
    // Centre (100, 50) and radius 4 give 100 - 4 = 96 to 100 + 4 = 104 across, and 46 to 54 down.
    EXPECT_EQ((std::vector<int>{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}),
              (std::vector<int>{96, 46, 104, 54}));
    EXPECT_EQ(calls[0].brush, clMaroon);
    EXPECT_EQ(calls[0].pen, clBlack);
}

TEST_F(SceneTest, AnAdversaryIsABlackDiscWithALimeRangeOf75) {
    AddAdversary({200, 100});
    const auto calls = DrawnObjects(DisplayOptions{});
    // The two calls are the body and the range. The default options do show energy, as the
    // leader's test below relies on, so the count proves that an adversary draws none.
    ASSERT_EQ(calls.size(), 2u) << "no energy display";
    EXPECT_EQ(calls[0].op, "Ellipse");
    EXPECT_EQ((std::vector<int>{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}),
              (std::vector<int>{196, 96, 204, 104}));
    EXPECT_EQ(calls[0].brush, clBlack);
    EXPECT_EQ(calls[0].brushStyle, BrushStyle::Solid);
    EXPECT_EQ(calls[1].op, "Ellipse");
    // A range of 75 around (200, 100) runs from 125 to 275 across and from 25 to 175 down.
    EXPECT_EQ((std::vector<int>{calls[1].x1, calls[1].y1, calls[1].x2, calls[1].y2}),
              (std::vector<int>{125, 25, 275, 175}));
    // With a clear brush the range is only an outline, so it does not paint over what lies within
    // it.
    EXPECT_EQ(calls[1].brushStyle, BrushStyle::Clear);
    EXPECT_EQ(calls[1].pen, clLime);
}

TEST_F(SceneTest, ALeaderShowsItsSwarmsEnergyBelowItAndARangeOf50) {
    Agent& agent = AddAgent({300, 200});
    agent.perception.isLeader = true;
    // Has a second decimal on purpose: the text must be rounded to one, giving "7.0".
    agent.perception.swarmEnergy = 7.04;
    const auto calls = DrawnObjects(DisplayOptions{});
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, "Ellipse");
    EXPECT_EQ((std::vector<int>{calls[0].x1, calls[0].y1, calls[0].x2, calls[0].y2}),
              (std::vector<int>{298, 198, 302, 202}));
    // The stand-in font is 6 pixels a character and 13 high: "7.0" is 18 wide.
    EXPECT_EQ(calls[1].op, "TextOut");
    EXPECT_EQ(calls[1].text, "7.0");
    // Half of the text's 18 pixels lies left of the agent's centre, so the text is centred below
    // it.
    EXPECT_EQ(calls[1].x1, 300 - 9);
    EXPECT_EQ(calls[1].y1, 200 + 6);
    EXPECT_EQ(calls[1].brush, clWhite) << "text stands on the canvas's own brush";
    EXPECT_EQ(calls[2].op, "Ellipse");
    EXPECT_EQ((std::vector<int>{calls[2].x1, calls[2].y1, calls[2].x2, calls[2].y2}),
              (std::vector<int>{250, 150, 350, 250}));
    EXPECT_EQ(calls[2].brushStyle, BrushStyle::Clear);
    EXPECT_EQ(calls[2].pen, clLime);
}

TEST_F(SceneTest, AFollowerShowsNoEnergy) {
    Agent& agent = AddAgent({300, 200});
    agent.perception.isLeader = false;
    // The energy is well above zero, so the missing text can only come from the agent not being a
    // leader.
    agent.perception.swarmEnergy = 50;
    for (const Call& call : DrawnObjects(DisplayOptions{})) EXPECT_NE(call.op, "TextOut");
}

TEST_F(SceneTest, AnAgentsColourFollowsItsBehaviourAndLeadership) {
    // Behaviours with a colour of their own come first. From kSearch on, leadership decides: aqua
    // for a leader, blue for a follower. The last row takes a number outside the named behaviours,
    // which falls back to the same rule.
    const struct {
        std::uint8_t behaviour;
        bool leader;
        Colour colour;
    } cases[] = {
        {behaviour::kRecharge, false, clYellow},
        {behaviour::kShutdown, true, clGray},
        {behaviour::kHide, false, clWhite},
        {behaviour::kUndesirable, false, clBlack},
        {behaviour::kFlee, true, clRed},
        {behaviour::kShelterHighWinds, false, clFuchsia},
        {behaviour::kInspectTower, false, clPurple},
        {behaviour::kReportEmf, true, clOlive},
        {behaviour::kSearch, true, clAqua},
        {behaviour::kSearch, false, clBlue},
        {behaviour::kRapidSearch, true, clAqua},
        {behaviour::kApproachTower, false, clBlue},
        {behaviour::kLeaveTower, true, clAqua},
        {behaviour::kNone, false, clBlue},
        {200, true, clAqua},
    };
    // One agent serves all the cases, so a colour left over from the case before would be noticed
    // in the next.
    Agent& agent = AddAgent({300, 200});
    for (const auto& c : cases) {
        agent.behaviour = c.behaviour;
        agent.perception.isLeader = c.leader;
        RecordingCanvas canvas;
        agent.DrawBody(canvas);
        ASSERT_EQ(canvas.calls.size(), 1u);
        EXPECT_EQ(canvas.calls[0].brush, c.colour)
            << "behaviour " << int(c.behaviour) << (c.leader ? " leading" : "");
        // Drawing the body also writes the agent's colour field, so code that reads the field sees
        // the new value only after a draw.
        EXPECT_EQ(agent.colour, c.colour) << "the stored colour is refreshed";
    }
}

TEST_F(SceneTest, EveryDrawingCallRestoresTheCanvas) {
    Agent& leader = AddAgent({300, 200});
    leader.perception.isLeader = true;
    std::vector<RLObject*> objects{&leader, &AddTower({100, 50}), &AddAdversary({200, 100})};
    using Draw = void (RLObject::*)(Canvas&);
    for (RLObject* object : objects) {
        // Called through pointers to members of the base class, each call still reaches the
        // override of the object's own class, if these methods are virtual there.
        for (const Draw draw : {&RLObject::DrawBody, &RLObject::DrawEnergy, &RLObject::DrawSensor}) {
            // Both styles are needed: bodies are drawn solid and ranges clear, so starting from
            // just one of them would hide a missing restore in the drawings that use that same
            // style.
            for (const BrushStyle style : {BrushStyle::Solid, BrushStyle::Clear}) {
                RecordingCanvas canvas;
                // Teal and navy are not among the colours the tests above expect from an object,
                // so a colour left behind by a drawing cannot pass for the restored one.
                canvas.SetBrushColour(clTeal);
                canvas.SetBrushStyle(style);
                canvas.SetPenColour(clNavy);
                (object->*draw)(canvas);
                EXPECT_EQ(canvas.BrushColour(), clTeal) << int(object->kind);
                EXPECT_EQ(canvas.GetBrushStyle(), style) << int(object->kind);
                EXPECT_EQ(canvas.PenColour(), clNavy) << int(object->kind);
            }
        }
    }
}

TEST_F(SceneTest, TowerLinesJoinEachColumnInRowOrderOverEverything) {
    const int bottom = world.Height() + 3;
    // Added out of order, so joining the towers as they were appended would give 0 to 400 and back
    // to 200. The last one is at 603, below the bottom bound, and must still be joined.
    for (const int y : {0, 400, 200, bottom}) AddTower({120, y});
    AddTower({500, 0});
    AddTower({500, 300});
    AddAgent({120, 300});  // drawn before the lines, which pass over it

    RecordingCanvas canvas(800, 605);
    ecosystem.DrawScene(canvas, DisplayOptions{});
    std::vector<std::vector<int>> segments;
    bool linesStarted = false;
    // Pairs every MoveTo with the call after it, which must be its LineTo, and turns the two into
    // one segment. The bound is asserted first, because a MoveTo at the end of the log would make
    // the next access run past it.
    for (std::size_t i = 0; i < canvas.calls.size(); ++i) {
        const Call& c = canvas.calls[i];
        if (c.op == "MoveTo") {
            linesStarted = true;
            ASSERT_LT(i + 1, canvas.calls.size());
            const Call& to = canvas.calls[i + 1];
            ASSERT_EQ(to.op, "LineTo");
            EXPECT_EQ(to.pen, clBlack) << "the canvas's own pen";
            segments.push_back({c.x1, c.y1, to.x1, to.y1});
        } else if (c.op != "LineTo") {
            // Once the first line has started, no other operation may follow, which shows that the
            // lines lie on top of the agent at (120, 300).
            EXPECT_FALSE(linesStarted) << c.op << " drawn after the lines";
        }
    }
    // Four towers in a column give three segments and two give one. No segment leads from 120 to
    // 500, as each column begins with its own MoveTo.
    EXPECT_EQ(segments, (std::vector<std::vector<int>>{{120, 0, 120, 200},
                                                       {120, 200, 120, 400},
                                                       {120, 400, 120, bottom},
                                                       {500, 0, 500, 300}}));
}

TEST_F(SceneTest, TowersSharingAnXByChanceJoinOneLine) {
    AddTower({120, 0});
    // Stands between the two towers at 120 in the order of adding, so they are joined by their x
    // and not by being neighbours in the list. Alone at its x, it gets no line.
    AddTower({300, 0});
    AddTower({120, 100});
    RecordingCanvas canvas;
    ecosystem.DrawScene(canvas, DisplayOptions{});
    EXPECT_EQ(Ops(canvas), (std::vector<std::string>{"FillRect", "Rectangle", "Rectangle",
                                                     "Rectangle", "MoveTo", "LineTo"}));
}

TEST_F(SceneTest, WithBothDisplaysOffOnlyBodiesAndLines) {
    Agent& leader = AddAgent({300, 200});
    leader.perception.isLeader = true;
    AddAdversary({200, 100});
    AddTower({50, 0});
    AddTower({50, 100});
    RecordingCanvas canvas;
    ecosystem.DrawScene(canvas, DisplayOptions{/*showEnergy=*/false, /*showSensors=*/false});
    // Bodies come in the order the objects were added: agent, adversary, then the towers, with
    // their line last.
    EXPECT_EQ(Ops(canvas), (std::vector<std::string>{"FillRect", "Ellipse", "Ellipse",
                                                     "Rectangle", "Rectangle", "MoveTo",
                                                     "LineTo"}));
    for (const Call& c : canvas.calls) EXPECT_EQ(c.brushStyle, BrushStyle::Solid);
}

TEST_F(SceneTest, EachDisplayAloneAddsOnlyItsPart) {
    Agent& leader = AddAgent({300, 200});
    leader.perception.isLeader = true;
    AddAdversary({200, 100});
    auto ops = [&](bool energy, bool sensors) {
        std::vector<std::string> result;
        for (const Call& c : DrawnObjects(DisplayOptions{energy, sensors})) {
            // The body and the range are both ellipses; the clear brush is what tells the range
            // apart.
            result.push_back(c.op + (c.brushStyle == BrushStyle::Clear ? " range" : ""));
        }
        return result;
    };
    EXPECT_EQ(ops(true, false), (std::vector<std::string>{"Ellipse", "TextOut", "Ellipse"}));
    // Each range follows its own body directly, so an object is drawn completely before the next
    // one begins.
    EXPECT_EQ(ops(false, true), (std::vector<std::string>{"Ellipse", "Ellipse range", "Ellipse",
                                                          "Ellipse range"}));
}

}  // namespace
}  // namespace ecosim
