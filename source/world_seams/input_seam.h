#ifndef _included_input_seam_h
#define _included_input_seam_h

// The keys the local player holds, as the rules read them (the local speed
// and team-switching keys). Nothing read here may change the shared world
// directly: it only leads to requests to the server. The default holds no
// key.

class InputSeam
{
public:
    virtual ~InputSeam() {}

    // keyId in the numbering of jorrel/key_ids.h; held down now.
    virtual bool IsKeyHeld(int keyId) { (void)keyId; return false; }
};

InputSeam &GetInputSeam();
void SetInputSeam(InputSeam *seam);

#endif
