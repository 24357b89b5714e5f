// The Qt canvas keeps GDI's conventions, and a real scene comes out in the right colours.
#include <QFontMetrics>

#include "app/QtCanvas.h"
#include "ecosystem/Ecosystem.h"
#include "tests/app/WindowTestSupport.h"
#include "world/Tower.h"

namespace ecosim::test {
namespace {

// Draws single shapes on a small white image and reads pixels back just inside and just outside
// their edges, then draws a whole ecosystem scene and probes known points in it. The fixture
// shares one image between the canvas that paints it and the checks that read it. Painting has to
// be ended before pixels are read, which At() does for the shape tests and a closing scope does
// for the scene. Drawing after that simply begins another pass.
class QtCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestApplication();
        image = QImage(60, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
    }
    // Ends the pass before it reads, so several checks may follow each other and a test may still
    // draw afterwards.
    Colour At(int x, int y) {
        canvas.End();
        return PixelColour(image, x, y);
    }

    // Declared before the canvas, which is built on it and must be destroyed first. The image is
    // still null at that point and gets its 60 by 40 pixels in SetUp, so nothing may be drawn
    // earlier.
    QImage image;
    QtCanvas canvas{image};
};

TEST_F(QtCanvasTest, OpensWithAWhiteSolidBrushAndABlackPen) {
    EXPECT_EQ(canvas.BrushColour(), clWhite);
    EXPECT_EQ(canvas.GetBrushStyle(), BrushStyle::Solid);
    EXPECT_EQ(canvas.PenColour(), clBlack);
    EXPECT_EQ(canvas.Width(), 60);
    EXPECT_EQ(canvas.Height(), 40);
}

TEST_F(QtCanvasTest, KeepsItsStateFromOnePassToTheNext) {
    canvas.SetBrushColour(clRed);
    canvas.SetPenColour(clBlue);
    canvas.FillRect(0, 0, 5, 5);
    canvas.End();
    // No colour is set again after End(), so the red at (12, 12) shows that the brush outlived the
    // first pass.
    canvas.FillRect(10, 10, 15, 15);
    EXPECT_EQ(At(12, 12), clRed);
    EXPECT_EQ(canvas.PenColour(), clBlue);
}

TEST_F(QtCanvasTest, FillRectExcludesTheRightAndBottomEdges) {
    canvas.SetBrushColour(clNavy);
    // Covers x from 10 to 19 and y from 5 to 14: (19, 14) is the last pixel filled, while x = 20
    // and y = 15 stay white.
    canvas.FillRect(10, 5, 20, 15);
    EXPECT_EQ(At(10, 5), clNavy);
    EXPECT_EQ(At(19, 14), clNavy);
    EXPECT_EQ(At(20, 10), clWhite);
    EXPECT_EQ(At(15, 15), clWhite);
    EXPECT_EQ(At(9, 10), clWhite);
}

TEST_F(QtCanvasTest, RectangleIsOutlinedInsideItsBoxAndFilledWithTheBrush) {
    canvas.SetBrushColour(clMaroon);
    // The box ends at 18, so the outline's far sides lie on 17 and the brush fills 11 to 16.
    canvas.Rectangle(10, 10, 18, 18);
    EXPECT_EQ(At(10, 10), clBlack);
    EXPECT_EQ(At(17, 17), clBlack);
    EXPECT_EQ(At(17, 12), clBlack);
    EXPECT_EQ(At(13, 14), clMaroon);
    EXPECT_EQ(At(18, 14), clWhite);
    EXPECT_EQ(At(14, 18), clWhite);
}

TEST_F(QtCanvasTest, EllipseStaysInsideItsBox) {
    canvas.SetBrushColour(clYellow);
    canvas.Ellipse(10, 10, 30, 30);
    EXPECT_EQ(At(20, 20), clYellow);
    EXPECT_EQ(At(20, 10), clBlack);  // top of the outline
    EXPECT_EQ(At(10, 20), clBlack);  // left of the outline
    EXPECT_EQ(At(20, 30), clWhite);  // the bottom edge is excluded
    EXPECT_EQ(At(30, 20), clWhite);
    EXPECT_EQ(At(11, 11), clWhite);  // a corner of the box is outside the circle
}

TEST_F(QtCanvasTest, AClearBrushDrawsOnlyTheOutline) {
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetPenColour(clLime);
    // The colour is set after the clear style and must not make the brush solid again: neither the
    // ellipse's inside nor FillRect may leave any red.
    canvas.SetBrushColour(clRed);
    canvas.Ellipse(10, 10, 30, 30);
    canvas.FillRect(0, 0, 5, 5);
    EXPECT_EQ(At(20, 10), clLime);
    EXPECT_EQ(At(20, 20), clWhite);
    EXPECT_EQ(At(2, 2), clWhite);
}

TEST_F(QtCanvasTest, LineToDrawsFromTheCurrentPointWithThePen) {
    canvas.SetPenColour(clPurple);
    canvas.MoveTo(5, 5);
    canvas.LineTo(5, 25);
    // Starts at (5, 25), where the line before it ended, since LineTo moves the current point
    // along.
    canvas.LineTo(25, 25);
    EXPECT_EQ(At(5, 15), clPurple);
    EXPECT_EQ(At(15, 25), clPurple);
    EXPECT_EQ(At(15, 15), clWhite);
}

TEST_F(QtCanvasTest, TextHangsFromItsTopLeftOnTheBrush) {
    canvas.SetBrushColour(clAqua);
    const std::string text = "88.8";
    const int w = canvas.TextWidth(text);
    const int h = canvas.TextHeight(text);
    // Measured against the image as the paint device, so that the font is resolved at the same
    // resolution as the canvas's text.
    const QFontMetrics metrics(QFont(), &image);
    EXPECT_EQ(w, metrics.horizontalAdvance("88.8"));
    EXPECT_EQ(h, metrics.height());
    canvas.TextOut(10, 8, text);
    canvas.End();
    bool dark = false;
    for (int y = 8; y < 8 + h; ++y) {
        for (int x = 10; x < 10 + w; ++x) {
            const Colour c = PixelColour(image, x, y);
            EXPECT_NE(c, clWhite) << "the box is filled with the brush at " << x << "," << y;
            // Plain aqua has green and blue at 255, so a pixel with all three channels below 100
            // must belong to a glyph.
            dark = dark || (c.Red() < 100 && c.Green() < 100 && c.Blue() < 100);
        }
    }
    EXPECT_TRUE(dark) << "the glyphs are drawn in black";
    EXPECT_EQ(At(9, 8), clWhite);
    EXPECT_EQ(At(10, 7), clWhite);
}

TEST(QtScene, TowersTheirLinesAndTheRestWhite) {
    TestApplication();
    Ecosystem ecosystem(std::filesystem::temp_directory_path().string());
    World& world = ecosystem.GetWorld();
    world.SetBounds(400, 300);
    // The heights are out of order on purpose of the check: the line must still join neighbours,
    // such as 100 and 200, whatever the order of appending.
    for (const int y : {0, 200, 303, 100}) {
        world.Append(std::make_unique<Tower>(world, Vector2D{50, y}, 4, world.TakeObjectId()));
    }
    ecosystem.PlaceAdversary({250, 150});
    // Adversary and agent stand about 114 pixels apart (70 across, 90 down), beyond both sensor
    // circles, whose radii of 75 and 50 show in the lime checks below. The agent therefore keeps
    // its searching colour.
    ecosystem.PlaceAgent({320, 60}, AgentParameters{});

    // Five rows higher than the world's 300, so (399, 304) below tests that the clearing reaches
    // past the world's edge.
    QImage image(400, 305, QImage::Format_RGB32);
    image.fill(Qt::black);  // the scene must clear it
    {
        // The inner scope destroys the canvas, and ends its painting, before the pixels are read.
        QtCanvas canvas(image);
        ecosystem.DrawScene(canvas, DisplayOptions{/*showEnergy=*/true, /*showSensors=*/true});
    }
    EXPECT_EQ(PixelColour(image, 48, 200), clMaroon) << "a tower's body beside its line";
    EXPECT_EQ(PixelColour(image, 50, 200), clBlack) << "the line runs over the tower";
    EXPECT_EQ(PixelColour(image, 50, 150), clBlack) << "the line between two towers";
    EXPECT_EQ(PixelColour(image, 50, 50), clBlack);
    EXPECT_EQ(PixelColour(image, 51, 150), clWhite) << "a line one pixel wide";
    EXPECT_EQ(PixelColour(image, 250, 150), clBlack) << "the adversary";
    EXPECT_EQ(PixelColour(image, 250, 75), clLime) << "the top of its sensor circle";
    EXPECT_EQ(PixelColour(image, 320, 60), clBlue) << "a lone searching agent";
    EXPECT_EQ(PixelColour(image, 320, 10), clLime) << "the top of the agent's sensor circle";
    for (const auto& [x, y] : {std::pair{150, 150}, {390, 290}, {0, 150}, {399, 304}}) {
        EXPECT_EQ(PixelColour(image, x, y), clWhite) << x << "," << y;
    }
}

}  // namespace
}  // namespace ecosim::test
