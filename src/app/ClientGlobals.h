#pragma once

#include "app/Settings.h"
#include "server/SignedInUser.h"

#include <QString>

/// State that several windows read. Each field has one writer: the main window's start-up sets
/// the folder, the settings and the server address; the login window alone writes the user; the
/// package loader and the authoring window set the exam's GUID.
struct ClientGlobals
{
    QString ProgramFolder; ///< every working path is built on it; ends with "/"
    Settings settings;
    QString ServerBase; ///< server base address, ending with "/"
    QString ExamGuid;   ///< GUID of the exam loaded or being authored
    SignedInUser signedInUser;
};
