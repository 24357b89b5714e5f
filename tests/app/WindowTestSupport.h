#pragma once

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>

#include "app/FormRL.h"
#include "app/Messages.h"
#include "common/Colour.h"

namespace ecosim::test {

// The test program's one application, on the offscreen platform unless the environment
// chose another; made before the first test and destroyed after the last.
QApplication& TestApplication();

inline Colour PixelColour(const QImage& image, int x, int y) {
    return Colour{static_cast<std::uint32_t>(image.pixel(x, y) & 0xFFFFFF)};
}

// A shown window, large enough for a world, working in a fresh temporary directory, whose
// message boxes are recorded instead of shown.
class WindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 760;

    void SetUp() override {
        TestApplication();
        std::string pattern = (std::filesystem::temp_directory_path() / "ecosim-app-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        form = std::make_unique<TFormRL>(root_);
        form->SetMessageSink([this](const Message& m) { messages.push_back(m); });
        form->SetQuestionSink([this](const Question& q) {
            questions.push_back(q);
            return answer;
        });
        form->setWindowState(Qt::WindowNoState);
        form->resize(kWidth, kHeight);
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override {
        form.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    template <typename W = QWidget>
    W* Find(const char* name) const {
        W* widget = form->findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
    bool DataFolderExists() const { return std::filesystem::exists(root_ + "/Program_Data"); }

    // Chooses an algorithm and presses Start.
    void StartWith(const char* radioName) {
        Find<QRadioButton>(radioName)->click();
        Find<QAbstractButton>("ButtonEcoStart")->click();
    }

    Ecosystem& Eco() { return form->GetEcosystem(); }
    std::size_t ObjectCount() { return Eco().GetWorld().Objects().size(); }
    const std::string& Root() const { return root_; }

    std::unique_ptr<TFormRL> form;
    std::vector<Message> messages;
    std::vector<Question> questions;
    bool answer = true;  // to every question

private:
    std::string root_;
};

// A program run through the shell: its exit status and what it wrote to either stream.
struct ProgramResult {
    int status = -1;
    std::string output;
};
ProgramResult RunProgram(const std::string& command);

// Every file of a folder, by name; a live data folder's lock left out.
std::map<std::string, std::string> ReadFolder(const std::filesystem::path& folder);

// The world's state as the trace dump writes it: positions, energies, perception, the
// generator's state.
std::string WorldTrace(const Ecosystem& ecosystem);

}  // namespace ecosim::test
