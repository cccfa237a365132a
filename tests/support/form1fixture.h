#pragma once

#include "app/form1.h"
#include "support/fakedialogs.h"

#include <gtest/gtest.h>

// The window after its start-up sequence, with dialogs that tests answer.
class Form1Test : public ::testing::Test
{
protected:
    Form1Test() { form.Load(); }

    FakeDialogs dialogs;
    Form1 form{dialogs, QString()};
};
