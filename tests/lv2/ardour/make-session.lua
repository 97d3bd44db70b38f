-- ardour7-lua make-session.lua SESSION_DIR: a session of one MIDI track playing KUVARO.lv2, with a note
-- generator before it, saved for ardour7-export.
AudioEngine:set_backend("None (Dummy)", "", "")
local s = create_session(arg[1], "kuvaro", 48000)
assert(s, "Ardour made no session")
local info = ARDOUR.LuaAPI.new_plugin_info("urn:halvo:kuvaro", ARDOUR.PluginType.LV2)
assert(not info:isnil(), "Ardour does not know urn:halvo:kuvaro")
local tracks = s:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
    ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), true, info, nil, nil, 1, "KUVARO",
    ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
for track in tracks:iter() do
    local plugin = track:nth_plugin(0)
    assert(not plugin:isnil(), "the MIDI track has no KUVARO")
    local notes = ARDOUR.LuaAPI.new_luaproc(s, "KUVARO test notes")
    assert(not notes:isnil(), "no note generator")
    assert(track:add_processor_by_index(notes, 0, nil, true) == 0, "the note generator did not go in")
    print("track " .. track:name() .. ": " .. plugin:display_name())
end
s:save_state("", false, false, false, false, false)
close_session()
quit()
