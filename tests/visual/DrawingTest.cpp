#include "visual/RkDrawing.h"

#include <gtest/gtest.h>

#include "visual/RkDrawingSheet.h"

TEST(RkDrawing, ElementCountIsOnePerSheetAndZeroWithoutSheets) {
    RkDrawing* drawing = nullptr;
    ASSERT_EQ(RkDrawing::Create(drawing), 0u);
    const RkgCountedPtr<RkDrawing> held(drawing);
    EXPECT_EQ(drawing->GetType(), 1000550u);
    EXPECT_TRUE(drawing->IsOfType(1000041));
    EXPECT_EQ(drawing->ElementCount(), 0u);
    EXPECT_EQ(drawing->GetActiveSheet(), 0xFFFFFFFFu);
    EXPECT_EQ(drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>()), 200u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawing->AddSheet(RkgCountedPtr<RkDrawingSheet>(new RkDrawingSheet())), 0u);
    }
    EXPECT_EQ(drawing->ElementCount(), 3u);
    EXPECT_EQ(drawing->SetActiveSheet(3), 20u);
    EXPECT_EQ(drawing->SetActiveSheet(2), 0u);
    EXPECT_EQ(drawing->GetActiveSheet(), 2u);
}

TEST(RkDrawingSheet, SettersRefuseDegenerateValues) {
    RkDrawingSheet* created = nullptr;
    ASSERT_EQ(RkDrawingSheet::Create(created), 0u);
    const RkgCountedPtr<RkDrawingSheet> sheet(created);
    EXPECT_EQ(sheet->GetType(), 1000551u);
    EXPECT_EQ(sheet->GetScale(), 1.0);
    EXPECT_EQ(sheet->GetFlag(), 1u);
    EXPECT_EQ(sheet->GetFirstGraphicsIndex(), 0xFFFFu);
    EXPECT_EQ(sheet->CheckDefinition(), 200u);
    const struct {
        Point2 size;
        std::uint32_t result;
    } sizes[] = {{{0.0, 5.0}, 0xFFFFFFFF}, {{5.0, 1e-13}, 0xFFFFFFFF}, {{210.0, 297.0}, 0}};
    for (const auto& c : sizes) {
        EXPECT_EQ(sheet->SetSize(c.size), c.result);
    }
    EXPECT_EQ(sheet->GetSize().y, 297.0);
    EXPECT_EQ(sheet->CheckDefinition(), 0u);
    EXPECT_EQ(sheet->SetScale(-1e-13), 20u);
    EXPECT_EQ(sheet->SetScale(-2.0), 0u);
    EXPECT_EQ(sheet->GetScale(), -2.0);

    sheet->SetSecondGraphicsIndex(9);
    const RkDrawingSheet copy(*sheet);
    EXPECT_EQ(copy.GetSize().x, 210.0);
    EXPECT_EQ(copy.GetScale(), -2.0);
    EXPECT_EQ(copy.GetSecondGraphicsIndex(), 9u);
}
