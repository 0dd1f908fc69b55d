// While alive, ExitProgram records the request instead of ending the process.
#pragma once

namespace platform
{

class ExitRecorder
{
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;

    bool Exited() const { return count_ > 0; }
    int Count() const { return count_; }
    int Code() const { return code_; }

    static ExitRecorder* Active();
    void Record(int code)
    {
        ++count_;
        code_ = code;
    }

private:
    int count_ = 0;
    int code_ = 0;
    ExitRecorder* outer_ = nullptr;
};

} // namespace platform
