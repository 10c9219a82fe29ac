// A plan file with a parameter store and a cache folder of the test's own, for the schema editor
// tests.
#pragma once

#include "tests/LibGui/qt/recorders.h"

#include "LibCore/error/overror.h"
#include "LibCore/param/ovparam.h"
#include "LibCore/param/ovparamcmdline.h"
#include "LibCore/param/ovparamfile.h"
#include "LibCore/param/ovparamoption.h"
#include "LibDatabase/db/database/ovdatabase.h"
#include "LibDatabase/db/spec/ovobjectspec.h"
#include "LibDatabase/db/spec/ovquery.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace OvTest {

// Installs a parameter store whose "Editor" is the given command.
class EditorParamScope
{
public:
    explicit EditorParamScope(const std::string& editor, const std::string& cfg)
    {
        using namespace Omvari;
        m_texts = { "planner" };
        if (!editor.empty()) {
            m_texts.push_back("--Editor");
            m_texts.push_back(editor);
        }
        for (std::string& text : m_texts)
            m_argv.push_back(text.data());
        m_argv.push_back(nullptr);
        OVParam::destroyInstance();
        auto* store = new OVParam(static_cast<int>(m_texts.size()), m_argv.data(), "planner", "1",
            "", "", "", "", "", "");
        OVParamCmdLine commandLine;
        OVParamValueGroup form("", "", "");
        OVParamOptionGroup db("DB", "Options for standard database mode.");
        db.addOption(OVParamOption("Editor", "Editor", &m_editor, false, ""));
        form.addOptionGroup(db);
        commandLine.addValueGroup(form);
        OVParamFile file(cfg, true);
        file.addValueGroup(form);
        store->setCommandLine(commandLine);
        store->addParameterFile(file);
        store->parse(nullptr);
        while (OVError::instance()->hasPendingError())
            OVError::instance()->popPendingError();
        OVParam::setInstance(store, true);
    }
    ~EditorParamScope() { Omvari::OVParam::destroyInstance(); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_argv;
    std::string m_editor;
};

// A new plan file in a temporary folder, open for writing, with the cache
// location inside the folder too.
class SchemaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldCache = std::getenv("XDG_CACHE_HOME") ? std::getenv("XDG_CACHE_HOME") : "";
        setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
        useEditor("");
        ASSERT_EQ(db.openWritable(path(planName()), true, "", false, false, false, "", true),
            Omvari::OVErrC_ok);
    }
    void TearDown() override
    {
        if (db.isLoaded())
            db.close();
        m_params.reset();
        if (m_oldCache.empty())
            unsetenv("XDG_CACHE_HOME");
        else
            setenv("XDG_CACHE_HOME", m_oldCache.c_str(), 1);
        while (Omvari::OVError::instance()->hasPendingError())
            Omvari::OVError::instance()->popPendingError();
    }
    virtual std::string planName() const { return "Home.ovp"; }

    std::string path(const std::string& name) const
    {
        return m_dir.path().toStdString() + "/" + name;
    }
    void useEditor(const std::string& editor)
    {
        m_params.reset();
        m_params = std::make_unique<EditorParamScope>(editor, path("test.cfg"));
    }
    // An executable shell script in the folder; its path.
    std::string script(const std::string& name, const std::string& body) const
    {
        QFile file(QString::fromStdString(path(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\n" + body + "\n").c_str());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path(name);
    }
    // Shell lines that wait until the file "$1.go" exists, or at most two
    // minutes, so that an editor runs until the test lets it go on.
    static std::string waitForGo()
    {
        return "i=0; while [ ! -e \"$1.go\" ] && [ $i -lt 12000 ]; do sleep 0.01; i=$((i+1)); "
               "done\n";
    }
    // An editor that marks "$1.started", then runs until it is ended, or two
    // minutes pass and it marks "$1.finished".
    std::string editorUntilEnded() const
    {
        return script("never.sh",
            "touch \"$1.started\"\ni=0; while [ $i -lt 12000 ]; do sleep 0.01; i=$((i+1)); done\n"
            "touch \"$1.finished\"");
    }
    // Runs action once the file exists; checks every 10 ms while the loop runs.
    static void onceFileExists(
        QObject* context, const std::string& file, std::function<void()> action)
    {
        auto* poll = new QTimer(context);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, file, action]() {
            if (!QFile::exists(QString::fromStdString(file)))
                return;
            poll->stop();
            poll->deleteLater();
            action();
        });
        poll->start(10);
    }
    Omvari::OVObjectSpec* addSpec(const std::string& name, const std::string& text)
    {
        auto* spec = new Omvari::OVObjectSpec(name);
        spec->setText(text);
        EXPECT_EQ(db.addObjectSpec(spec), Omvari::OVErrC_ok);
        return spec;
    }
    Omvari::OVQuery* addQuery(const std::string& name, const std::string& text)
    {
        auto* query = new Omvari::OVQuery;
        query->setName(name);
        query->setText(text);
        EXPECT_EQ(db.addQuery(query), Omvari::OVErrC_ok);
        return query;
    }

    QTemporaryDir m_dir;
    Omvari::OVDatabase db { "OmvariProject" };
    std::unique_ptr<EditorParamScope> m_params;
    std::string m_oldCache;
};

} // namespace OvTest
