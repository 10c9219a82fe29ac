// The sample plan that a new plan starts from: what it holds and how it is written.
#pragma once

#include <string>

namespace Omvari {

class Diary;

namespace SamplePlan {

// The file name, beside the program, under which a new plan finds it.
std::string fileName();

// Fills an open, empty plan: entry types and bookmarked folders for tasks,
// appointments, journal notes and people; three people; a small project whose
// tasks have durations, two chains of links, a priority and a due date; an
// appointment, a journal note and a weekly task.  The Tasks folder and the
// project belong to the plan's first person, whom the welcome names, so that
// whatever is added there is scheduled.  Dates count from now.
int fill(Diary& plan);

// Writes a filled plan to path, replacing the file in one step.
int write(const std::string& path);

// A copy of the sample that the user has not seen yet (its settings not set
// up) gets its dates again from now and is saved: a copy first opened long
// after the sample was made shows no date that has already passed.  Any
// other plan, and a read-only one, is left alone.
int prepareFirstOpen(Diary& plan);

} // namespace SamplePlan

} // namespace Omvari
