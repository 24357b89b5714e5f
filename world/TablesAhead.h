#pragma once

namespace ecosim {

class World;

// The ethogram table measures of the main tick to come, made ahead by the world's threads:
// the leaders of a table-steered algorithm that record an episode end at their step read
// their swarm's file then; the measure of the rows each file holds now is kept with them,
// and a leader whose read takes exactly those rows (no one appended to the file or read it
// before its step) takes the measure with them instead of making it. Only with more than one
// thread: with one it would cost what it saves.
void MeasureTablesAhead(World& world, bool tickEndsEpisode);

}  // namespace ecosim
